// The rewrites offered at the cursor: they fix no diagnostic, they only depend on the line (and
// character) where the request's range starts.
#include <algorithm>
#include <string>

#include "editing/code_actions/code_actions.hpp"
#include "editing/code_actions/support.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/scalar_render.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/schema.hpp"

namespace editing::code_actions {

using yaml_parser::ascii::is_blank;

namespace {

using support::Place;
using yaml_parser::Node;

/// Whether any collection or block scalar under `node` (itself included) is a block scalar.
bool holds_block_scalar(const Node& node) {
  if (const auto* scalar = node.get<Node::Scalar>())
    return scalar->style.is_block();
  if (const auto* mapping = node.get<Node::Mapping>()) {
    return std::any_of(mapping->entries.begin(), mapping->entries.end(), [](const auto& entry) {
      return holds_block_scalar(entry.first) || holds_block_scalar(entry.second);
    });
  }
  if (const auto* sequence = node.get<Node::Sequence>())
    return std::any_of(sequence->items.begin(), sequence->items.end(), holds_block_scalar);
  return false;
}

/// Whether a plain scalar under `node` would be read otherwise by common readers once in flow
/// style ("?x" as a key there, "x?" refused by some): the rewrite would change what they read.
bool holds_plain_read_otherwise_in_flow(const Node& node) {
  if (const auto* scalar = node.get<Node::Scalar>()) {
    const std::string_view v = scalar->value.view();
    return scalar->style.kind == yaml_parser::ScalarStyle::Plain &&
           (!formatter::scalar_render::plain_in_flow_alike(v) ||
            formatter::scalar_render::plain_read_otherwise_outside_flow(v));
  }
  if (const auto* mapping = node.get<Node::Mapping>()) {
    return std::any_of(mapping->entries.begin(), mapping->entries.end(), [](const auto& entry) {
      return holds_plain_read_otherwise_in_flow(entry.first) ||
             holds_plain_read_otherwise_in_flow(entry.second);
    });
  }
  if (const auto* sequence = node.get<Node::Sequence>())
    return std::any_of(sequence->items.begin(), sequence->items.end(),
                       holds_plain_read_otherwise_in_flow);
  return false;
}

/// The end of the last content under `node`: a block collection's span runs on to the next
/// content line, over blank and comment lines that are not its own.
std::uint32_t content_end(const Node& node, std::string_view text) {
  std::uint32_t end = node.loc().start;
  if (const auto* scalar = node.get<Node::Scalar>())
    return std::max(end, scalar->loc.end);
  if (const auto* alias = node.get<Node::Alias>())
    return std::max(end, alias->loc.end);
  if (const auto* mapping = node.get<Node::Mapping>()) {
    if (mapping->style == yaml_parser::CollectionStyle::Flow) {
      const std::uint32_t close = mapping->loc.end;
      return close < text.size() && text[close] == '}' ? close + 1 : close;
    }
    for (const auto& [key, value] : mapping->entries)
      end = std::max({end, content_end(key, text), content_end(value, text)});
    return end;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    if (sequence->style == yaml_parser::CollectionStyle::Flow) {
      const std::uint32_t close = sequence->loc.end;
      return close < text.size() && text[close] == ']' ? close + 1 : close;
    }
    for (const auto& item : sequence->items)
      end = std::max(end, content_end(item, text));
  }
  return end;
}

// A mapping or a sequence written in block style, empty or not.
bool has_block_style(const Node& node) {
  if (const auto* mapping = node.get<Node::Mapping>())
    return mapping->style == yaml_parser::CollectionStyle::Block;
  if (const auto* sequence = node.get<Node::Sequence>())
    return sequence->style == yaml_parser::CollectionStyle::Block;
  return false;
}

/// Whether a block scalar can hold `value` with strip chomping and print it back the same.
bool fits_block_scalar(std::string_view value, bool folded) {
  if (value.empty() || value.back() == '\n')
    return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
      return false;
    // NEL, LS, PS and the byte order mark are read as breaks or dropped by some readers.
    if (c == 0xc2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x85)
      return false;
    if (c == 0xe2 && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(value[i + 2]) == 0xa8 ||
         static_cast<unsigned char>(value[i + 2]) == 0xa9))
      return false;
    if (c == 0xef && value.substr(i, 3) == "\xef\xbb\xbf")
      return false;
  }
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t nl = value.find('\n', start);
    if (nl == std::string_view::npos)
      nl = value.size();
    const std::string_view line = value.substr(start, nl - start);
    if (!line.empty()) {
      if (line.front() == '\t')
        return false;
      if (folded && (line.front() == ' ' || is_blank(line.back())))
        return false;
    }
    start = nl + 1;
  }
  return true;
}

} // namespace

namespace tab_to_spaces {

std::optional<CodeAction> tab_to_spaces(const Context& context, std::uint32_t line) {
  const auto& index = context.index();
  if (line >= index.line_count())
    return std::nullopt;
  const std::string_view text = context.text();
  const std::uint32_t start = index.line_start(line);
  const std::uint32_t end = index.line_end(line);
  const std::string_view content = text.substr(start, end - start);
  if (content.find('\t') == std::string_view::npos)
    return std::nullopt;

  std::string new_text;
  new_text.reserve(content.size() + 8);
  if (context.documents().empty()) {
    // Nothing says where scalars are: only the indentation at the line's start is surely not data.
    std::size_t i = 0;
    for (; i < content.size() && is_blank(content[i]); ++i)
      new_text += content[i] == '\t' ? std::string_view("  ") : std::string_view(" ");
    new_text.append(content.substr(i));
    if (new_text == content)
      return std::nullopt;
    return make_action("Convert tabs to spaces", context.uri(),
                       {TextEdit{{start, end}, std::move(new_text)}}, kind_quickfix, std::nullopt);
  }
  // Tabs inside scalars (quoted, plain or block content) are data and stay.
  std::vector<yaml_parser::Span> scalars;
  support::walk(context.documents(), [&](const Node& node, const Place&) {
    const auto span = node.loc();
    if ((node.is<Node::Scalar>() || node.is<Node::Alias>()) && span.end > start && span.start < end)
      scalars.push_back(span);
    return false;
  });
  // Scalars never overlap: sorted by start, one sweep along the line finds the one around a byte.
  std::sort(scalars.begin(), scalars.end(),
            [](yaml_parser::Span a, yaml_parser::Span b) { return a.start < b.start; });
  std::size_t next = 0;
  for (std::uint32_t i = start; i < end; ++i) {
    while (next < scalars.size() && scalars[next].end <= i)
      ++next;
    const bool inside = next < scalars.size() && scalars[next].start <= i;
    if (text[i] == '\t' && !inside)
      new_text += "  ";
    else
      new_text += text[i];
  }
  if (new_text == content)
    return std::nullopt;
  support::Expectation expect;
  expect.keep_comments = false; // a tab in a comment becomes spaces too
  return support::checked_action(context, "Convert tabs to spaces", kind_quickfix, nullptr, start,
                                 end, std::move(new_text), expect);
}

} // namespace tab_to_spaces

namespace quoted_bool {

std::optional<CodeAction> quoted_bool_to_unquoted(const Context& context, std::uint32_t at) {
  const Node* found = nullptr;
  support::walk(context.documents(), [&](const Node& node, const Place&) {
    const auto* scalar = node.get<Node::Scalar>();
    if (scalar == nullptr ||
        (scalar->style.kind != yaml_parser::ScalarStyle::SingleQuoted &&
         scalar->style.kind != yaml_parser::ScalarStyle::DoubleQuoted) ||
        (scalar->value.view() != "true" && scalar->value.view() != "false"))
      return false;
    // On the scalar's first line, from its start up to and including its end.
    const yaml_parser::Span span = scalar->loc;
    if (at < span.start || !context.index().same_line(span.start, at) ||
        (context.index().same_line(at, span.end) && at > span.end))
      return false;
    found = &node;
    return true;
  });
  if (found == nullptr)
    return std::nullopt;
  const std::string value(found->get<Node::Scalar>()->value.view());
  const Node plain = support::rewritten(*found, value, yaml_parser::ScalarStyle::Plain,
                                        yaml_parser::schema::kBoolTag);
  return support::replace_scalar(context, *found, plain, "Convert quoted string to " + value,
                                 nullptr, context.options());
}

} // namespace quoted_bool

namespace block_to_flow {

void flip_to_flow(Node& node) {
  if (auto* mapping = node.get<Node::Mapping>()) {
    mapping->style = yaml_parser::CollectionStyle::Flow;
    for (auto& entry : mapping->entries) {
      flip_to_flow(entry.first);
      flip_to_flow(entry.second);
    }
  } else if (auto* sequence = node.get<Node::Sequence>()) {
    sequence->style = yaml_parser::CollectionStyle::Flow;
    for (auto& item : sequence->items)
      flip_to_flow(item);
  }
}

std::optional<CodeAction> block_to_flow(const Context& context, std::uint32_t line) {
  if (context.options().enforce_block_style)
    return std::nullopt;
  const auto& index = context.index();
  const Node* key = nullptr;
  const Node* value = nullptr;
  // The last match in walk order is the innermost collection whose key is on the line.
  support::walk(context.documents(), [&](const Node& node, const Place& place) {
    if (place.kind == Place::Value && place.key != nullptr && has_block_style(node) &&
        support::line_of(index, place.key->loc().start) == line) {
      key = place.key;
      value = &node;
    }
    return false;
  });
  if (value == nullptr ||
      support::line_of(index, value->loc().start) <= support::line_of(index, key->loc().start) ||
      holds_block_scalar(*value) || holds_plain_read_otherwise_in_flow(*value))
    return std::nullopt;

  // From just after the ":" that follows the key (spaces may stand between them).
  const std::string_view text = context.text();
  std::uint32_t start = key->loc().end;
  while (start < text.size() && is_blank(text[start]))
    ++start;
  if (start >= text.size() || text[start] != ':')
    return std::nullopt;
  ++start;
  // To the last content character: blank and comment lines after it are not the value's.
  const std::uint32_t end = content_end(*value, text);
  if (end <= start)
    return std::nullopt;
  // Flow style holds no comments: a block with comments (up to the end of its last line) is
  // left as it is.
  const std::uint32_t last_line_end = index.line_end(support::line_of(index, end));
  for (const auto& comment : context.comments())
    if (comment.start >= start && comment.start < last_line_end)
      return std::nullopt;

  Node copy = *value;
  flip_to_flow(copy);
  const auto step = static_cast<std::uint32_t>(formatter::effective_indent(context.options()));
  std::string new_text =
      " " + formatter::format_subtree(copy, context.options(),
                                      support::byte_column(index, key->loc().start) + step);
  if (support::blank(new_text))
    return std::nullopt;
  return support::checked_action(context, "Convert block to flow style", kind_rewrite, nullptr,
                                 start, end, std::move(new_text), {});
}

} // namespace block_to_flow

namespace block_scalar {

std::vector<CodeAction> string_to_block_scalar(const Context& context, std::uint32_t line) {
  const auto& index = context.index();
  const Node* found = nullptr;
  std::uint32_t column = 0;
  support::walk(context.documents(), [&](const Node& node, const Place& place) {
    const auto* scalar = node.get<Node::Scalar>();
    if (scalar == nullptr || place.in_flow ||
        (place.kind != Place::Value && place.kind != Place::Item) || scalar->style.is_block() ||
        support::line_of(index, scalar->loc.start) != line ||
        yaml_parser::pos::count_chars(scalar->value.view()) < 40)
      return false;
    found = &node;
    column = place.kind == Place::Value ? support::byte_column(index, place.key->loc().start)
                                        : support::byte_column(index, place.parent->loc().start);
    return true;
  });
  if (found == nullptr)
    return {};
  const std::string_view value = found->get<Node::Scalar>()->value.view();
  std::vector<CodeAction> out;
  for (const bool folded : {false, true}) {
    if (!fits_block_scalar(value, folded))
      continue;
    Node copy = *found;
    auto& scalar = *copy.get<Node::Scalar>();
    scalar.style = folded ? yaml_parser::ScalarStyle::folded(yaml_parser::Chomp::Strip)
                          : yaml_parser::ScalarStyle::literal(yaml_parser::Chomp::Strip);
    support::clear_properties(copy);
    std::string new_text = formatter::format_subtree(copy, context.options(), column);
    if (support::blank(new_text))
      continue;
    const auto span = found->loc();
    if (auto action = support::checked_action(
            context,
            folded ? "Convert to block scalar (folded)" : "Convert to block scalar (literal)",
            kind_rewrite, nullptr, span.start, span.end, std::move(new_text), {}))
      out.push_back(std::move(*action));
  }
  return out;
}

} // namespace block_scalar

} // namespace editing::code_actions
