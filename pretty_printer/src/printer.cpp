/*
 * Turns a document into text by popping work items off a stack, each carrying the indentation
 * level and mode that its place in the tree gives it. `format_to` tracks the current column, and
 * at a group in break mode it asks `fits` whether the content can stay on the line. That answer
 * sets the mode for everything inside the group.
 */
#include "pretty_printer/printer.hpp"

#include <vector>

namespace pretty_printer {
namespace {

struct Work {
  Doc doc;
  std::size_t level;
  PrintMode mode;
};

/// Whether `doc` laid out flat takes at most `room` bytes and holds no hard line break. Nested
/// groups are measured as flat; the walk stops at the first failure.
bool fits(Doc doc, std::size_t room, std::vector<Doc>& stack) {
  stack.clear();
  stack.push_back(doc);
  while (!stack.empty()) {
    const Doc d = stack.back();
    stack.pop_back();
    switch (d.kind()) {
    case Doc::Kind::Text:
      if (room < d.text().size())
        return false;
      room -= d.text().size();
      break;
    case Doc::Kind::Line:
      if (room < 1)
        return false;
      room -= 1;
      break;
    case Doc::Kind::HardLine:
      return false;
    case Doc::Kind::Indent:
    case Doc::Kind::Group:
    case Doc::Kind::FlatAlt:
      // For a FlatAlt this is the flat child, so a hard line in its broken child does not fail the
      // test.
      stack.push_back(d.child());
      break;
    case Doc::Kind::Concat: {
      const auto parts = d.parts();
      for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        stack.push_back(*it);
      break;
    }
    }
  }
  return true;
}

} // namespace

namespace printer {

std::string format(Doc doc, const PrinterOptions& options) {
  std::string out;
  format_to(doc, options, out);
  return out;
}

void format_to(Doc doc, const PrinterOptions& options, std::string& out) {
  std::size_t column = 0;
  std::vector<Work> stack;
  stack.reserve(64);
  // The root is in break mode, so a Line outside any group becomes a line break.
  stack.push_back({doc, 0, PrintMode::Break});
  std::vector<Doc> fit_stack;
  auto new_line = [&](std::size_t level) {
    out += '\n';
    if (options.use_tabs) {
      out.append(level, '\t');
      // A tab counts as one column, whatever its displayed width.
      column = level;
    } else {
      out.append(level * options.indent, ' ');
      column = level * options.indent;
    }
  };
  while (!stack.empty()) {
    const Work w = stack.back();
    stack.pop_back();
    const Doc d = w.doc;
    switch (d.kind()) {
    case Doc::Kind::Text:
      out += d.text();
      column += d.text().size();
      break;
    case Doc::Kind::HardLine:
      new_line(w.level);
      break;
    case Doc::Kind::Line:
      if (w.mode == PrintMode::Break) {
        new_line(w.level);
      } else {
        out += ' ';
        column += 1;
      }
      break;
    case Doc::Kind::Indent:
      stack.push_back({d.child(), w.level + 1, w.mode});
      break;
    case Doc::Kind::Group: {
      PrintMode mode = PrintMode::Flat;
      // Inside a flat group nothing is measured again: the outer test already counted the nested
      // groups as flat.
      if (w.mode == PrintMode::Break) {
        // The subtraction is unsigned, so a column past the width must give 0 rather than wrap.
        // With width 10 and column 5 the room is 5, and "{ x }" just fits.
        const std::size_t room = column > options.width ? 0 : options.width - column;
        mode = fits(d.child(), room, fit_stack) ? PrintMode::Flat : PrintMode::Break;
      }
      stack.push_back({d.child(), w.level, mode});
      break;
    }
    case Doc::Kind::Concat: {
      const auto parts = d.parts();
      // Pushed in reverse, so that the first part is popped and printed first.
      for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        stack.push_back({*it, w.level, w.mode});
      break;
    }
    case Doc::Kind::FlatAlt:
      stack.push_back({w.mode == PrintMode::Flat ? d.child() : d.broken(), w.level, w.mode});
      break;
    }
  }
}

} // namespace printer
} // namespace pretty_printer
