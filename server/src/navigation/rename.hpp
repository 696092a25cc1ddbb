// Renaming an anchor renames it everywhere its document uses it: every anchor of that name and
// every alias of it, in the document that holds the cursor only. The cursor is a byte offset and
// the edits replace spans (byte offsets) of the text the documents were loaded from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yaml_parser/expected.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace navigation::rename {

/// Replace the bytes of `span` with `new_text`.
struct TextEdit {
  yaml_parser::Span span;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// Longest new name accepted, in bytes.
inline constexpr std::size_t kMaxNameBytes = 256;

/// Whether `name` may replace an anchor's name: 1 to `kMaxNameBytes` bytes of ASCII letters,
/// digits, "_", "-" and ".". A subset of what YAML allows in an anchor (no blanks, no flow
/// indicators, nothing that could end the name early), so the renamed text reads the same.
bool is_valid_anchor_name(std::string_view name);

/// Why `name` cannot replace an anchor's name, as a sentence for the user; none when
/// `is_valid_anchor_name` accepts it.
std::optional<std::string> name_problem(std::string_view name);

/// `name` without one leading "&" or "*": editors offer the name as the occurrence is written,
/// so a user may type the new one with its sigil.
std::string_view without_sigil(std::string_view name);

/// The span of the name of the anchor or alias under byte `offset`, without its "&" or "*" (what
/// an editor pre-fills and replaces); none on neither.
std::optional<yaml_parser::Span> prepare_rename(std::span<const yaml_parser::Document> documents,
                                                std::uint32_t offset);

/// Why a rename makes no edit although there is something to rename: the message says why.
struct RenameError {
  std::string message;
  friend bool operator==(const RenameError&, const RenameError&) = default;
};

/// What a rename answers: the edits of the one text, none when the cursor is on no anchor or
/// alias (nothing to rename), or the reason the new name cannot be used.
using RenameResult = yaml_parser::Expected<std::optional<std::vector<TextEdit>>, RenameError>;

/// The edits that rename the anchor or alias under byte `offset` to `new_name` (one leading "&"
/// or "*" dropped): every anchor of its name first, then every alias, each in document order. An
/// error for a name that `is_valid_anchor_name` refuses, or edits after which the text would no
/// longer load (it is read again to make sure); none for a cursor on neither.
RenameResult rename(std::span<const yaml_parser::Document> documents, std::uint32_t offset,
                    std::string_view new_name);

} // namespace navigation::rename
