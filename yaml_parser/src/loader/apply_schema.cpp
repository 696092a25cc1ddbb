/*
 * Settles a node's tag once the loader has built it. Collections take the map or sequence tag;
 * scalars pass a ladder of early returns where an explicit tag wins, then the failsafe schema or a
 * non-plain style, then what the schema reads in the plain text. The node's own tag and value must
 * be set beforehand, as both are read here. Position and escaped value are computed only when the
 * last step fails.
 */
#include "loader/apply_schema.hpp"

#include "yaml_parser/ascii.hpp"

namespace yaml_parser::loader {
namespace {

void resolve_collection(NodeProps& props, const std::string_view& standard) {
  if (const TagView tag = props.tag(); tag && tag.view() != "!")
    return;
  props.set_tag(TagText::fixed(standard));
  // The written "!" is gone from the tree's point of view: its span would point at a tag
  // the node no longer shows.
  if (NodeMeta* meta = props.meta()) {
    meta->tag_loc.reset();
    // Without an anchor the span may have been all the block held, and an emptied block is
    // dropped, as `meta_from` in the loader also builds none.
    if (meta->all_absent())
      props.set_meta({});
  }
}

} // namespace

Pos pos_at(const LineIndex& line_index, std::uint32_t offset) {
  const auto [line, column] = line_index.line_column(offset);
  return Pos{offset, line, column};
}

std::string escape_no_match_value(std::string_view text) {
  constexpr std::size_t kMaxChars = 128;
  std::string out;
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Tested before the next character is copied: 128 characters come out whole, a 129th gives the
    // first 128 and the dots. An escape counts as one character though it writes six.
    if (chars == kMaxChars) {
      out += "...";
      return out;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += "\\u";
      ascii::append_hex(out, c, 4, ascii::HexCase::upper);
      ++i;
    } else {
      // Copy the whole character: its lead byte and the continuation bytes after it.
      std::size_t j = i + 1;
      // The bytes C3 A9 are copied together and count once, so the cut never splits a character.
      while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
        ++j;
      out.append(text.substr(i, j - i));
      i = j;
    }
    ++chars;
  }
  return out;
}

std::optional<LoadError> apply_schema_to_node(Node& node, ScalarSchema schema,
                                              const LineIndex& line_index) {
  if (auto* m = node.get<Node::Mapping>()) {
    resolve_collection(m->props, schema::kMapTag);
    return std::nullopt;
  }
  if (auto* q = node.get<Node::Sequence>()) {
    resolve_collection(q->props, schema::kSeqTag);
    return std::nullopt;
  }
  auto* s = node.get<Node::Scalar>();
  if (s == nullptr)
    return std::nullopt;
  if (const TagView tag = s->tag()) {
    if (tag.view() == "!")
      s->set_tag(TagText::fixed(schema::kStrTag));
    return std::nullopt;
  }
  // Style decides before content: a quoted "12" is a string even under the JSON and core schemas.
  if (schema == ScalarSchema::Failsafe || s->style.kind != ScalarStyle::Plain) {
    s->set_tag(TagText::fixed(schema::kStrTag));
    return std::nullopt;
  }
  if (schema == ScalarSchema::Core) {
    s->set_tag(TagText::fixed(schema::resolve_core_plain(s->value)));
    return std::nullopt;
  }
  if (const auto type = schema::resolve_json_plain(s->value)) {
    s->set_tag(TagText::fixed(schema::json_type_tag(*type)));
    return std::nullopt;
  }
  return LoadError{LoadError::JsonSchemaNoMatch{escape_no_match_value(s->value),
                                                pos_at(line_index, s->loc.start)}};
}

} // namespace yaml_parser::loader
