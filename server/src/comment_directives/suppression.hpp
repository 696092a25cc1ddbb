// Suppression comments: "# kavex-yaml-disable-next-line" and "# kavex-yaml-disable-file", each
// optionally followed by a comma-separated list of diagnostic codes. The map is built from the
// raw text line by line, without looking at the YAML structure, so a directive inside a block
// scalar counts too. Lines here end only at "\n" (a lone "\r" does not end a line).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace comment_directives {

/// Hash for heterogeneous lookup: a code set is searched with a string_view without copying it.
struct CodeHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view code) const {
    return std::hash<std::string_view>{}(code);
  }
};

/// What one directive silences.
struct SuppressionRule {
  /// Every diagnostic, whatever its code (also one without a string code).
  struct All {
    friend bool operator==(const All&, const All&) = default;
  };
  /// Only diagnostics whose code is one of these texts, compared exactly (letter case included).
  /// Never empty, never holds the empty text.
  struct Codes {
    std::unordered_set<std::string, CodeHash, std::equal_to<>> codes;
    friend bool operator==(const Codes&, const Codes&) = default;
  };

  std::variant<All, Codes> rule;

  /// Whether this rule silences a diagnostic with `code` ("" for one without a string code).
  bool covers(std::string_view code) const;

  friend bool operator==(const SuppressionRule&, const SuppressionRule&) = default;
};

/// The suppression comments of one text.
struct SuppressionMap {
  /// The rule of the first file directive; absent when the text has none.
  std::optional<SuppressionRule> file_rule;
  /// For each next-line directive, its rule under the 0-based number of the line after it.
  std::unordered_map<std::uint32_t, SuppressionRule> line_rules;

  /// Whether a diagnostic with `code` ("" when it has no string code) whose range starts on the
  /// 0-based `line` is silenced. At most two hash lookups.
  bool is_suppressed(std::uint32_t line, std::string_view code) const;
};

/// Reads the directives of a whole document text in one pass. A line (ending at "\n", a "\r"
/// before it dropped) is trimmed of Unicode White_Space; when it then begins with one of the two
/// directives, spelled exactly, the rest of the trimmed line goes to `parse_rule`. A next-line
/// rule is stored under the line's number + 1 (saturating at 2^32 - 1); only the first file
/// directive counts. Never fails. O(length of text).
SuppressionMap build_suppression_map(std::string_view text);

/// The rule for the text after a directive: trimmed, split at ",", each piece trimmed, empty
/// pieces dropped. No piece left gives `SuppressionRule::All`, otherwise the set of pieces.
SuppressionRule parse_rule(std::string_view text);

} // namespace comment_directives
