/*
 * Turns a sequence of events into text by appending to one string, so the lines stand in the order
 * of the add calls. The only other state is a flag telling whether the current document has had a
 * node: a document start clears it, aliases, collection starts and scalars set it, and the
 * document end reads it. Anchors and tags of collections and scalars share one helper, which keeps
 * their order the same everywhere.
 */
#include "event_notation.hpp"

#include <type_traits>

namespace yaml_parser::testing {
namespace {

// Each part brings its own leading space, so an absent anchor or tag leaves no gap; a null `meta`
// adds nothing.
void append_meta(std::string& out, const EventMeta* meta) {
  if (!meta)
    return;
  if (meta->anchor) {
    out += " &";
    out += *meta->anchor;
  }
  if (meta->tag) {
    out += " <";
    out += meta->tag->view();
    out += '>';
  }
}

char style_indicator(ScalarStyle style) {
  switch (style.kind) {
  case ScalarStyle::Plain:
    return ':';
  case ScalarStyle::SingleQuoted:
    return '\'';
  case ScalarStyle::DoubleQuoted:
    return '"';
  case ScalarStyle::Literal:
    return '|';
  case ScalarStyle::Folded:
    return '>';
  }
  return '?'; // unreachable for a valid style; visible in a diff if it ever happens
}

} // namespace

// Escaping line breaks keeps a scalar on one line of the notation: "a", LF, "b" grows from three
// bytes to four. The reserved size is therefore only a lower bound.
std::string escape_event_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\0':
      out += "\\0";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out;
}

void EventNotation::add(const Event& event) {
  // The lambda is instantiated once per event kind, and `if constexpr` keeps just the matching
  // branch, so each branch may use fields that other kinds lack.
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Event::StreamStart>) {
          text_ += "+STR\n";
        } else if constexpr (std::is_same_v<T, Event::StreamEnd>) {
          text_ += "-STR\n";
        } else if constexpr (std::is_same_v<T, Event::Comment>) {
          // The suite's notation has no comments.
        } else if constexpr (std::is_same_v<T, Event::DocumentStart>) {
          text_ += e.is_explicit ? "+DOC ---\n" : "+DOC\n";
          document_has_node_ = false;
        } else if constexpr (std::is_same_v<T, Event::DocumentEnd>) {
          // The stream leaves the missing root of an empty document to the loader; the suite
          // writes it as an empty plain scalar.
          if (!document_has_node_)
            text_ += "=VAL :\n";
          text_ += e.is_explicit ? "-DOC ...\n" : "-DOC\n";
          document_has_node_ = false;
        } else if constexpr (std::is_same_v<T, Event::Alias>) {
          text_ += "=ALI *";
          text_ += e.name;
          text_ += '\n';
          document_has_node_ = true;
        } else if constexpr (std::is_same_v<T, Event::SequenceStart>) {
          // The flow mark goes before the anchor and tag, giving for example "+SEQ [] &a".
          text_ += e.style == CollectionStyle::Flow ? "+SEQ []" : "+SEQ";
          append_meta(text_, e.meta.get());
          text_ += '\n';
          document_has_node_ = true;
        } else if constexpr (std::is_same_v<T, Event::SequenceEnd>) {
          text_ += "-SEQ\n";
        } else if constexpr (std::is_same_v<T, Event::MappingStart>) {
          text_ += e.style == CollectionStyle::Flow ? "+MAP {}" : "+MAP";
          append_meta(text_, e.meta.get());
          text_ += '\n';
          document_has_node_ = true;
        } else if constexpr (std::is_same_v<T, Event::MappingEnd>) {
          text_ += "-MAP\n";
        } else if constexpr (std::is_same_v<T, Event::Scalar>) {
          text_ += "=VAL";
          append_meta(text_, e.meta.get());
          // This space follows the anchor and tag, so the style character always directly precedes
          // the value, as in "=VAL &a :text".
          text_ += ' ';
          text_ += style_indicator(e.style);
          text_ += escape_event_value(e.value.view());
          text_ += '\n';
          document_has_node_ = true;
        } else {
          // The condition depends on T, so it fails only when a kind without a branch above
          // reaches it, which stops the build instead of dropping the event.
          static_assert(!sizeof(T), "every event kind has a notation");
        }
      },
      event.kind);
}

} // namespace yaml_parser::testing
