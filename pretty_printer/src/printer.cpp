#include "pretty_printer/printer.hpp"

#include <vector>

namespace pretty_printer {
namespace {

struct Work {
  const Doc* doc;
  std::size_t level;
  PrintMode mode;
};

/// Whether `doc` laid out flat takes at most `room` bytes and holds no hard line break. Nested
/// groups are measured as flat; the walk stops at the first failure.
bool fits(const Doc& doc, std::size_t room, std::vector<const Doc*>& stack) {
  stack.clear();
  stack.push_back(&doc);
  while (!stack.empty()) {
    const Doc* d = stack.back();
    stack.pop_back();
    if (const auto* t = d->get<Doc::Text>()) {
      if (room < t->text.size())
        return false;
      room -= t->text.size();
    } else if (d->get<Doc::Line>()) {
      if (room < 1)
        return false;
      room -= 1;
    } else if (d->get<Doc::HardLine>()) {
      return false;
    } else if (const auto* i = d->get<Doc::Indent>()) {
      stack.push_back(i->child.get());
    } else if (const auto* g = d->get<Doc::Group>()) {
      stack.push_back(g->child.get());
    } else if (const auto* c = d->get<Doc::Concat>()) {
      for (auto it = c->parts.rbegin(); it != c->parts.rend(); ++it)
        stack.push_back(&*it);
    } else if (const auto* f = d->get<Doc::FlatAlt>()) {
      stack.push_back(f->flat.get());
    }
  }
  return true;
}

} // namespace

namespace printer {

std::string format(const Doc& doc, const PrinterOptions& options) {
  std::string out;
  format_to(doc, options, out);
  return out;
}

void format_to(const Doc& doc, const PrinterOptions& options, std::string& out) {
  std::size_t column = 0;
  std::vector<Work> stack;
  stack.reserve(64);
  stack.push_back({&doc, 0, PrintMode::Break});
  std::vector<const Doc*> fit_stack;
  auto new_line = [&](std::size_t level) {
    out += '\n';
    if (options.use_tabs) {
      out.append(level, '\t');
      column = level;
    } else {
      out.append(level * options.indent, ' ');
      column = level * options.indent;
    }
  };
  while (!stack.empty()) {
    const Work w = stack.back();
    stack.pop_back();
    const Doc& d = *w.doc;
    if (const auto* t = d.get<Doc::Text>()) {
      out += t->text;
      column += t->text.size();
    } else if (d.get<Doc::HardLine>()) {
      new_line(w.level);
    } else if (d.get<Doc::Line>()) {
      if (w.mode == PrintMode::Break) {
        new_line(w.level);
      } else {
        out += ' ';
        column += 1;
      }
    } else if (const auto* i = d.get<Doc::Indent>()) {
      stack.push_back({i->child.get(), w.level + 1, w.mode});
    } else if (const auto* g = d.get<Doc::Group>()) {
      PrintMode mode = PrintMode::Flat;
      if (w.mode == PrintMode::Break) {
        const std::size_t room = column > options.width ? 0 : options.width - column;
        mode = fits(*g->child, room, fit_stack) ? PrintMode::Flat : PrintMode::Break;
      }
      stack.push_back({g->child.get(), w.level, mode});
    } else if (const auto* c = d.get<Doc::Concat>()) {
      for (auto it = c->parts.rbegin(); it != c->parts.rend(); ++it)
        stack.push_back({&*it, w.level, w.mode});
    } else if (const auto* f = d.get<Doc::FlatAlt>()) {
      stack.push_back(
          {w.mode == PrintMode::Flat ? f->flat.get() : f->broken.get(), w.level, w.mode});
    }
  }
}

} // namespace printer
} // namespace pretty_printer
