// Hover: the Markdown shown for the node under the cursor. Names the node by its path from the
// document's root, states its kind, shows a scalar's value and, when the document has a schema
// and the path resolves in it, the schema's description, type, default and examples (those
// written beside a "$ref" in preference to the target's: the compiler puts them in place). Texts
// and values longer than 200 characters are cut and end in "…".
// Plain functions of the loaded documents, a byte offset and the schema: no state, no protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "schema/model.hpp"
#include "yaml_parser/node.hpp"
#include "json/value.hpp"

namespace hover {

/// One step from a document's root towards a node.
struct PathSegment {
  struct Key {
    std::string text; ///< the mapping key's value
  };
  struct Index {
    std::size_t index; ///< 0-based position in the sequence
  };
  std::variant<Key, Index> value;
};

/// Root first.
using Path = std::vector<PathSegment>;

/// The answer: Markdown text (the handler sends it as MarkupContent of kind markdown, no range).
struct Hover {
  std::string markdown;
};

/// What the walk finds: the path to the node under the cursor and that node (a key under the
/// cursor answers with its entry's value). `node` points into the documents walked.
struct Target {
  Path path;
  const yaml_parser::Node* node = nullptr;
};

/// The hover for byte `offset` into the text the documents were loaded from: the first document
/// whose root holds the offset and whose walk finds a node answers. Where several alternatives
/// of the schema describe the node, the schema section shows only what they all agree on.
/// `std::nullopt` for no documents or no node. `schema` may be null. Cost: the depth of the node
/// found times the entries of each collection on the way, plus the schema lookups of the path.
std::optional<Hover> hover_at(std::span<const yaml_parser::Document> documents,
                              std::uint32_t offset, const schema::JsonSchema* schema);

/// Finds the node under the byte `offset` inside `node`. A span holds an offset when
/// start <= offset < end, so an offset at a span's end (the ":" right after a key) is outside.
/// Mappings: entries with a non-scalar key are skipped with their value; a key under the cursor
/// answers its value; the deepest node holding the offset wins. `path` is the path to `node` and
/// is left as it was on return. `std::nullopt` when a collection holds the offset in none of its
/// entries.
std::optional<Target> walk_node(const yaml_parser::Node& node, std::uint32_t offset, Path& path);

/// The display form of a path: ‘spec.containers[0].name’, ‘[2].name’; the empty path is empty.
/// Keys are written unchanged, so it cannot always be read back; schemas are resolved from the
/// path itself (`build_schema_key_path`), never from this text.
std::string path_text(const Path& path);

/// One step inside a schema: a named property, or the item schema of an array.
struct SchemaSegment {
  enum class Kind : std::uint8_t { Property, Items };
  Kind kind;
  std::string_view name; ///< the property name (a view into the path); empty for Items
  friend bool operator==(const SchemaSegment&, const SchemaSegment&) = default;
};

/// The schema steps of a path: a key is one property (whole, even when it holds "." or "["),
/// an index is the array's items. The segments view into `path`, which must outlive them.
std::vector<SchemaSegment> build_schema_key_path(const Path& path);

/// The sub-schemas that apply at a path, each record once; empty when the path does not resolve.
using SchemaCandidates = std::vector<const schema::JsonSchema*>;

/// The sub-schemas at `segments`: a property from `properties`, else from the branches that have
/// it (`find_in_branches`); items from `items`. A property found directly is final for its step
/// even when the rest then fails. `nodes[i]` is the document's node the first i segments lead to
/// (nullptr, or fewer nodes, where there is none): alternatives that it contradicts are passed
/// over. Empty for no segments (a document's root gets no schema section) and for a step that
/// does not resolve. O(segments × branches × candidates).
SchemaCandidates resolve_schema_path(const schema::JsonSchema& schema,
                                     std::span<const SchemaSegment> segments,
                                     std::span<const yaml_parser::Node* const> nodes = {});

/// The property `name` from the own `properties` of a branch (one level: a branch's own
/// combinators are not searched): of the first allOf branch that has it; else of every branch of
/// anyOf (else of oneOf) that has it and that `mapping` (when given) does not contradict
/// (`schema_validation::contradicts`), unless it contradicts all of them. Appended to `out`,
/// each record once.
void find_in_branches(const schema::JsonSchema& schema, std::string_view name,
                      const yaml_parser::Node::Mapping* mapping, SchemaCandidates& out);

/// `text` as one Markdown code span that shows it as it is: fenced by more backticks than its
/// longest run of backticks, with a space inside each fence where CommonMark would otherwise eat
/// or misread an edge (a backtick or space at the edge); the empty text as "` `" so the span
/// still shows.
std::string escape_for_code_span(std::string_view text);

/// A string's own text (no quotes, no escapes); any other value as compact JSON.
std::string json_value_to_display_string(const json::Value& value);

} // namespace hover
