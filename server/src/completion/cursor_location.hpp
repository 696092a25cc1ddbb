// Where the cursor stands in the loaded YAML: on a key, on a value, where a new key of some
// mapping would go, in or beside a sequence item, or nowhere useful. A pure function of the
// documents and a byte offset; every span test is done on byte offsets.
//
// The span test is half-open (start <= offset < end), with one exception made for completion:
// an offset at the end of a non-empty scalar counts as on that scalar, because that is where an
// editor asks while a word is being typed (`kind: Dep|`, `- na|`); a collection whose last
// content is such a scalar (or an empty value) holds that offset as well, since block
// collections at the end of the text end exactly where their last scalar ends.
//
// A line blank up to the cursor (spaces before it, nothing but blanks or a comment after it) is
// decided by the cursor's column instead, since a block collection's span runs on over the blank
// lines to its next token: the innermost block mapping whose keys stand at that column, the
// value of the last key above when the column is right of that key and the value is empty or
// starts below, the item when the column is right of the item's dash. The spans still decide
// where such a line is text of a scalar or of a flow collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace completion {

/// A key path: one key text per mapping entry entered from the root, "[]" per sequence item.
/// The texts are views into the documents (or the literal "[]"), valid as long as they are.
using KeyPath = std::vector<std::string_view>;

/// The path segment of a sequence item.
inline constexpr std::string_view kItemSegment = "[]";

/// The request offset with what the walks compare against, computed once.
struct Cursor {
  const yaml_parser::LineIndex* index = nullptr;
  std::uint32_t offset = 0;
  std::uint32_t line = 0;       ///< 0-based, as editors count lines (see `line_of`)
  std::size_t column = 0;       ///< in Unicode scalar values, as `column_of` counts them
  std::uint32_t line_begin = 0; ///< offset where the cursor's line starts
  std::uint32_t line_end = 0;   ///< offset of its line break, or the text's end

  Cursor(const yaml_parser::LineIndex& index, std::uint32_t offset);

  /// The 0-based line of `offset` (a break belongs to the line it ends). O(log lines).
  std::uint32_t line_of(std::uint32_t offset) const;
  /// Whether `offset` lies on the cursor's line (in the sense of `line_of`).
  bool on_line(std::uint32_t offset) const;
  /// Whether `offset` lies on a line before / after the cursor's.
  bool before_line(std::uint32_t offset) const { return offset < line_begin; }
  bool after_line(std::uint32_t offset) const { return offset > line_end && !on_line(offset); }
  /// The column of `offset` as indentation counts it: a byte order mark at the text's start
  /// takes none (counted, a sequence's "-" right after it stood in column 1).
  std::size_t column_of(std::uint32_t offset) const;
};

/// The half-open span test with the end-of-scalar exception described above.
bool holds(const yaml_parser::Node& node, std::uint32_t offset);

struct CursorLocation {
  enum class Kind : std::uint8_t {
    OnKey,           ///< key, path of the mapping (without this key), mapping, key node
    OnValue,         ///< key, path of the mapping holding the key, key and value nodes
    NewKeyInMapping, ///< path leading to the mapping (ending with its own key), mapping or
                     ///< nullptr where no mapping is written yet (an empty value, an empty
                     ///< document)
    InSequenceItem,  ///< path of the sequence (without "[]"), sequence, item
    InSequence,      ///< path leading to the sequence, sequence
    NoLocation,
  };
  Kind kind = Kind::NoLocation;
  std::string_view key;
  KeyPath path;
  const yaml_parser::Node::Mapping* mapping = nullptr;
  const yaml_parser::Node::Sequence* sequence = nullptr;
  const yaml_parser::Node* item = nullptr;
  const yaml_parser::Node* key_node = nullptr;
  const yaml_parser::Node* value_node = nullptr;
};

namespace cursor_location {

/// Classifies `offset` against the documents of one text (all sharing `index`). A text of
/// nothing but comments (no documents) or whose last document is empty gives a new key of the
/// root, with no mapping, on a blank line below everything written.
CursorLocation locate_cursor(std::span<const yaml_parser::Document> documents,
                             const yaml_parser::LineIndex& index, std::uint32_t offset);

/// One node, recursively; `path` is scratch that the call extends and restores.
CursorLocation locate_in_node(const yaml_parser::Node& node, const Cursor& cursor, KeyPath& path);

/// The innermost mapping under `node` whose keys start at or left of the cursor's column and
/// whose lines cover the cursor's line; appends the keys descended through to `path`.
const yaml_parser::Node::Mapping* deepest_mapping_at_column(const yaml_parser::Node& node,
                                                            const Cursor& cursor, KeyPath& path);

/// The first line below the cursor's that holds more than blanks and a comment: where its
/// content starts, and how many spaces indent it.
struct ContentLine {
  std::uint32_t offset = 0;
  std::size_t indent = 0;
};
std::optional<ContentLine> next_content_line(const Cursor& cursor);

/// The column where the entries of a non-empty block mapping stand: that of its first key, of
/// the tag or anchor written before that key, or of the "?" of an explicit first key. The key's
/// line is read from its start past the indentation and the "- ", "? " and ": " indicators of
/// the collections that open on it before this one.
std::size_t entry_column(const yaml_parser::Node::Mapping& mapping, const Cursor& cursor);

/// Whether some content of the node starts on the cursor's line.
bool node_has_content_on_line(const yaml_parser::Node& node, const Cursor& cursor);

/// Whether some content of any document starts on the cursor's line.
bool cursor_line_has_mapping_content(std::span<const yaml_parser::Document> documents,
                                     const Cursor& cursor);

} // namespace cursor_location
} // namespace completion
