// The quick fixes of the lint and schema diagnostics.
#include <string>

#include "editing/code_actions/code_actions.hpp"
#include "editing/code_actions/support.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/scalar_render.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "scalar_helpers/scalar_helpers.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/schema.hpp"

namespace editing::code_actions {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_break;

namespace {

using support::Place;
using yaml_parser::Node;

std::string spaces(std::size_t n) { return std::string(n, ' '); }

/// The end of a property written before the node on its line (anchor or tag), or none.
std::optional<std::uint32_t> properties_end(const Node& node) {
  const auto* meta = node.meta();
  if (meta == nullptr)
    return std::nullopt;
  std::optional<std::uint32_t> end;
  if (meta->anchor_loc)
    end = meta->anchor_loc->end;
  if (meta->tag_loc)
    end = std::max(end.value_or(0), meta->tag_loc->end);
  return end;
}

/// The column under which a block rendering of a node at `place` starts on a line of its own:
/// one indentation step inside its key or its sequence's "-" (the left margin at the root).
std::uint32_t own_line_column(const Context& context, const Place& place) {
  const auto step = static_cast<std::uint32_t>(formatter::effective_indent(context.options()));
  if (place.kind == Place::Value && place.key != nullptr)
    return support::byte_column(context.index(), place.key->loc().start) + step;
  if (place.kind == Place::Item && place.parent != nullptr)
    return support::byte_column(context.index(), place.parent->loc().start) + step;
  return 0;
}

/// The offset one character after `offset`, or `offset` itself at its line's end (a range that
/// reaches past a line's end stops there).
std::uint32_t one_character_on(const Context& context, std::uint32_t offset) {
  const std::string_view text = context.text();
  const std::uint32_t line_end =
      context.index().line_end(support::line_of(context.index(), offset));
  if (offset >= line_end)
    return offset;
  ++offset;
  while (offset < line_end && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
    ++offset;
  return offset;
}

std::vector<CodeAction> flow_to_block_action(const Context& context,
                                             const PlacedDiagnostic& diagnostic, bool mapping) {
  const Node* found = nullptr;
  Place where;
  support::walk(context.documents(), [&](const Node& node, const Place& place) {
    const auto* as_mapping = node.get<Node::Mapping>();
    const auto* as_sequence = node.get<Node::Sequence>();
    const bool flow =
        mapping
            ? as_mapping != nullptr && as_mapping->style == yaml_parser::CollectionStyle::Flow
            : as_sequence != nullptr && as_sequence->style == yaml_parser::CollectionStyle::Flow;
    if (!flow)
      return false;
    // The lint check's range ends one character past the collection's span.
    if (!(node.loc().start == diagnostic.span.start &&
          one_character_on(context, node.loc().end) == diagnostic.span.end))
      return false;
    found = &node;
    where = place;
    return true;
  });
  // Block content cannot stand inside a flow collection or as a key. A plain scalar that
  // common readers read as an indicator inside the brackets ("[?x]" holds the key x to them)
  // would read as text outside them: the collection stays as it is.
  if (found == nullptr || where.in_flow || where.kind == Place::Key ||
      formatter::scalar_render::holds_flow_only_plain(*found))
    return {};

  const std::string_view text = context.text();
  const yaml_parser::Span span = found->loc();
  std::uint32_t end = span.end;
  if (end < text.size() && text[end] == (mapping ? '}' : ']'))
    ++end;

  Node copy = *found;
  if (auto* m = copy.get<Node::Mapping>())
    m->style = yaml_parser::CollectionStyle::Block;
  else if (auto* s = copy.get<Node::Sequence>())
    s->style = yaml_parser::CollectionStyle::Block;
  support::clear_properties(copy);

  const auto& index = context.index();
  const std::uint32_t line_start = index.line_start(support::line_of(index, span.start));
  std::string_view before = text.substr(line_start, span.start - line_start);
  while (!before.empty() && is_blank(before.back()))
    before.remove_suffix(1);
  const auto props = properties_end(*found);
  const bool after_key = !before.empty() && before.back() == ':' && where.kind == Place::Value;
  const bool after_props = props && *props == line_start + before.size();
  // A root collection after "---" starts on the next line, at the left margin.
  const bool after_marker = where.kind == Place::Root && !before.empty();
  std::string new_text;
  std::uint32_t start = span.start;
  if (after_key || after_props || after_marker) {
    // A block collection cannot start after "key:" or a property on the same line: it goes on
    // the next lines, one step inside its key or its "-". The blanks before it go too, so no
    // line ends in one.
    const std::uint32_t column = own_line_column(context, where);
    new_text = "\n" + spaces(column) + formatter::format_subtree(copy, context.options(), column);
    start = line_start + static_cast<std::uint32_t>(before.size());
  } else {
    new_text =
        formatter::format_subtree(copy, context.options(), support::byte_column(index, span.start));
  }
  if (support::blank(new_text))
    return {};
  auto action = support::checked_action(
      context,
      mapping ? "Convert flow mapping to block style" : "Convert flow sequence to block style",
      kind_rewrite, &diagnostic.diagnostic, start, end, std::move(new_text), {});
  if (!action)
    return {};
  return {std::move(*action)};
}

/// The plain scalar (a mapping value or sequence item) on the diagnostic's line that `accepts`;
/// `strict` also wants its columns to be the diagnostic's, otherwise it must be the line's only
/// candidate.
const Node* find_scalar(const Context& context, const PlacedDiagnostic& diagnostic, bool strict,
                        bool (*accepts)(std::string_view)) {
  const Node* found = nullptr;
  std::size_t count = 0;
  support::walk(context.documents(), [&](const Node& node, const Place& place) {
    const auto* scalar = node.get<Node::Scalar>();
    if (scalar == nullptr || (place.kind != Place::Value && place.kind != Place::Item) ||
        scalar->style.kind != yaml_parser::ScalarStyle::Plain || !accepts(scalar->value.view()))
      return false;
    const auto& index = context.index();
    if (!index.same_line(scalar->loc.start, diagnostic.span.start))
      return false;
    if (strict) {
      if (!(scalar->loc == diagnostic.span))
        return false;
      found = &node;
      return true;
    }
    if (found == nullptr)
      found = &node;
    ++count;
    return count > 1;
  });
  return strict || count == 1 ? found : nullptr;
}

bool strict_code(const lsp_types::Diagnostic& diagnostic, std::string_view strict) {
  const auto* code = std::get_if<std::string>(&*diagnostic.code);
  return code != nullptr && *code == strict;
}

std::vector<CodeAction> bool_actions(const Context& context, const PlacedDiagnostic& diagnostic,
                                     bool with_quote) {
  if (!diagnostic.diagnostic.code)
    return {};
  const Node* target = find_scalar(
      context, diagnostic, strict_code(diagnostic.diagnostic, lsp_types::codes::yaml11_boolean),
      scalar_helpers::is_yaml11_bool);
  if (target == nullptr)
    return {};
  const std::string_view value = target->get<Node::Scalar>()->value.view();
  std::vector<CodeAction> out;
  if (with_quote) {
    YamlFormatOptions quoted = context.options();
    quoted.preserve_quotes = true;
    if (auto action = support::replace_scalar(
            context, *target,
            support::rewritten(*target, value, yaml_parser::ScalarStyle::DoubleQuoted,
                               yaml_parser::schema::kStrTag),
            "Quote value", &diagnostic.diagnostic, quoted))
      out.push_back(std::move(*action));
  }
  if (auto action = support::replace_scalar(
          context, *target,
          support::rewritten(*target, scalar_helpers::yaml11_bool_canonical(value),
                             yaml_parser::ScalarStyle::Plain, yaml_parser::schema::kBoolTag),
          "Convert to boolean", &diagnostic.diagnostic, context.options()))
    out.push_back(std::move(*action));
  return out;
}

} // namespace

namespace flow_to_block {

std::vector<CodeAction> flow_map_to_block(const Context& context,
                                          const PlacedDiagnostic& diagnostic) {
  return flow_to_block_action(context, diagnostic, true);
}

std::vector<CodeAction> flow_seq_to_block(const Context& context,
                                          const PlacedDiagnostic& diagnostic) {
  return flow_to_block_action(context, diagnostic, false);
}

} // namespace flow_to_block

namespace yaml11_bool {

std::vector<CodeAction> yaml11_bool_actions(const Context& context,
                                            const PlacedDiagnostic& diagnostic) {
  return bool_actions(context, diagnostic, true);
}

std::vector<CodeAction> schema_yaml11_bool_type_actions(const Context& context,
                                                        const PlacedDiagnostic& diagnostic) {
  return bool_actions(context, diagnostic, false);
}

} // namespace yaml11_bool

namespace yaml11_octal {

std::vector<CodeAction> yaml11_octal_actions(const Context& context,
                                             const PlacedDiagnostic& diagnostic) {
  if (!diagnostic.diagnostic.code)
    return {};
  const Node* target = find_scalar(
      context, diagnostic, strict_code(diagnostic.diagnostic, lsp_types::codes::yaml11_octal),
      scalar_helpers::is_yaml11_octal);
  if (target == nullptr)
    return {};
  const std::string_view value = target->get<Node::Scalar>()->value.view();
  std::vector<CodeAction> out;
  YamlFormatOptions quoted = context.options();
  quoted.preserve_quotes = true;
  if (auto action = support::replace_scalar(
          context, *target,
          support::rewritten(*target, value, yaml_parser::ScalarStyle::DoubleQuoted,
                             yaml_parser::schema::kStrTag),
          "Quote as string", &diagnostic.diagnostic, quoted))
    out.push_back(std::move(*action));
  const std::string octal = "0o" + std::string(value.substr(1));
  if (auto action = support::replace_scalar(
          context, *target,
          support::rewritten(*target, octal, yaml_parser::ScalarStyle::Plain,
                             yaml_parser::schema::kIntTag),
          "Convert to YAML 1.2 octal", &diagnostic.diagnostic, context.options()))
    out.push_back(std::move(*action));
  return out;
}

} // namespace yaml11_octal

namespace delete_anchor {

std::vector<CodeAction> delete_unused_anchor(const Context& context,
                                             const PlacedDiagnostic& diagnostic) {
  // The diagnostic covers the "&name" as written: find the node whose anchor stands there.
  const Node* found = nullptr;
  support::walk(context.documents(), [&](const Node& node, const Place&) {
    const auto* meta = node.meta();
    if (meta == nullptr || !meta->anchor || !meta->anchor_loc)
      return false;
    if (!(*meta->anchor_loc == diagnostic.span))
      return false;
    found = &node;
    return true;
  });
  if (found == nullptr)
    return {};
  const yaml_parser::Span anchor = *found->meta()->anchor_loc;
  const std::string_view text = context.text();
  if (anchor.end > text.size() || anchor.start >= anchor.end || text[anchor.start] != '&')
    return {};
  // "&name" and one space after it: the line break and anything on later lines stay. An
  // anchor that ends its line takes the blanks before it along (no line may end in a blank),
  // and one alone on its line takes the whole line.
  std::uint32_t start = anchor.start;
  std::uint32_t end = anchor.end;
  std::uint32_t after = end;
  while (after < text.size() && is_blank(text[after]))
    ++after;
  if (after < text.size() && !is_break(text[after])) {
    if (text[end] == ' ')
      ++end;
  } else {
    end = after;
    while (start > 0 && is_blank(text[start - 1]))
      --start;
    if ((start == 0 || is_break(text[start - 1])) && end < text.size())
      end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
  }
  support::Expectation expect;
  expect.target = found;
  expect.change = [](Node& node) {
    if (yaml_parser::NodeMeta* meta = node.meta()) {
      meta->anchor.reset();
      meta->anchor_loc.reset();
    }
  };
  auto action = support::checked_action(context, "Delete unused anchor", kind_quickfix,
                                        &diagnostic.diagnostic, start, end, "", expect);
  if (!action)
    return {};
  return {std::move(*action)};
}

} // namespace delete_anchor

} // namespace editing::code_actions
