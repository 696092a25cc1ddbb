// Anchors ("&name") and aliases ("*name") are the only named things of a YAML document, so
// definition and references work on them alone, and only inside the document that holds the
// cursor: anchors do not reach across "---". Every answer is a pure function of the documents
// and a byte offset, and comes back as spans (byte offsets) of the text they were loaded from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace navigation::references {

/// One anchor property or alias node as written: the name without its sigil, and the span of
/// the sigil and the name. The name views into the tree it was collected from.
struct Occurrence {
  std::string_view name;
  yaml_parser::Span span;
};

/// The anchors and aliases of one document, each list in document order (a node's own anchor
/// before anything inside it, a key before its value).
struct Occurrences {
  std::vector<Occurrence> anchors;
  std::vector<Occurrence> aliases;
};

/// What the cursor is on: an anchor (looked for first) or else an alias.
struct Target {
  Occurrence occurrence;
  bool is_anchor = false;
};

/// The first document whose root span holds byte `offset` (start <= offset < end); null when
/// none does.
const yaml_parser::Document* containing_document(std::span<const yaml_parser::Document> documents,
                                                 std::uint32_t offset);

/// Appends the anchors and aliases of `node` and everything below it, in document order.
void collect_node(const yaml_parser::Node& node, std::vector<Occurrence>& anchors,
                  std::vector<Occurrence>& aliases);

/// The occurrences of the document that holds byte `offset`, that offset, and the text the
/// documents were loaded from; none when no document holds it.
struct Located {
  Occurrences occurrences;
  std::uint32_t offset = 0;
  std::string_view text;
};
std::optional<Located> locate(std::span<const yaml_parser::Document> documents,
                              std::uint32_t offset);

/// The anchor under byte `offset`, else the alias under it.
std::optional<Target> target_at(const Occurrences& occurrences, std::uint32_t offset);

/// From the alias under byte `offset` to the span of the first anchor of its name in its
/// document; none on an anchor, on no alias, or for an alias whose name no anchor defines.
std::optional<yaml_parser::Span> goto_definition(std::span<const yaml_parser::Document> documents,
                                                 std::uint32_t offset);

/// The spans of the aliases named like the anchor or alias under byte `offset`, in document
/// order, led by the first anchor of that name when `include_declaration` is set. Empty when the
/// offset is on neither.
std::vector<yaml_parser::Span> find_references(std::span<const yaml_parser::Document> documents,
                                               std::uint32_t offset, bool include_declaration);

} // namespace navigation::references
