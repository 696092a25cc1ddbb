// The `.editorconfig` values the formatter honours for a document ("max_line_length",
// "end_of_line", "insert_final_newline"; nothing else is read), cached for the life of the process
// until `invalidate_all`. The cache is keyed by the file's path (sections match file names, so
// files of one directory may differ).
#pragma once

#include "editing/line_ending.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace url {
class Url;
}

namespace editing::editor_config {

/// The EditorConfig values of one file; all unset when nothing applies or nothing can be read.
struct EditorConfigSettings {
  /// Printer width in bytes; set only from a decimal number (optional leading "+") up to 10000.
  std::optional<std::uint64_t> max_line_length;
  /// From "true" or "false" in any letter case.
  std::optional<bool> insert_final_newline;
  /// From "lf", "crlf" or "cr" in any letter case.
  std::optional<LineEnding> end_of_line;

  friend bool operator==(const EditorConfigSettings&, const EditorConfigSettings&) = default;
};

/// Largest "max_line_length" taken; larger values leave the width unset.
inline constexpr std::uint64_t max_line_length_limit = 10000;

/// The values for the file a document URI names. All unset, and nothing cached, when the URI is
/// no `file:` URL with an empty or "localhost" host, when its path decodes to something unsafe,
/// or when the path has no parent directory. Otherwise the file's cached values, or, on a
/// miss, the values read now for this file (all unset when a file is malformed or unreadable),
/// stored unless another caller stored them first. The process-wide cache lock
/// is held only for the lookup and the store, never while files are read, so concurrent callers
/// may both read. Thread-safe; never fails.
EditorConfigSettings resolve(const url::Url& uri);

/// The same for a URI given as text; all unset when the text is no URL.
EditorConfigSettings resolve(std::string_view uri);

/// Empties the process-wide cache under its lock; the next lookup in any directory reads the
/// `.editorconfig` files again. Thread-safe.
void invalidate_all();

} // namespace editing::editor_config
