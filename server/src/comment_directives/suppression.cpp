/*
 * Turns directive comments into a lookup of silenced diagnostics. One forward pass over the text
 * finds the directives and hands what follows each to the list parser, whose rule lands either in
 * the single file slot or under a line number. Queries then consult both places, so the map must
 * be built before it is asked. Rules own copies of their codes, so the map does not depend on the
 * text staying alive.
 */
#include "comment_directives/suppression.hpp"

#include "comment_directives/white_space.hpp"

#include <limits>

namespace comment_directives {
namespace {

constexpr std::string_view next_line_directive = "# kavex-yaml-disable-next-line";
constexpr std::string_view file_directive = "# kavex-yaml-disable-file";

} // namespace

bool SuppressionRule::covers(std::string_view code) const {
  // A null result means the variant holds the other alternative, which matches whatever code is
  // asked about.
  if (const Codes* set = std::get_if<Codes>(&rule)) {
    return set->codes.find(code) != set->codes.end();
  }
  return true;
}

bool SuppressionMap::is_suppressed(std::uint32_t line, std::string_view code) const {
  // The two rules add up: a file rule listing only "a" still lets a line rule listing "b" silence
  // "b" on its line.
  if (file_rule && file_rule->covers(code)) {
    return true;
  }
  const auto found = line_rules.find(line);
  return found != line_rules.end() && found->second.covers(code);
}

SuppressionRule parse_rule(std::string_view text) {
  SuppressionRule::Codes set;
  std::string_view rest = trim_white_space(text);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Without a comma, substr(0, npos) takes all that remains. For "a, ,b" the pieces are "a", an
    // empty one that is dropped, and "b".
    const std::string_view piece = trim_white_space(rest.substr(0, comma));
    if (!piece.empty()) {
      set.codes.emplace(piece);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  // A list of nothing but commas and spaces also ends here, so it silences everything rather than
  // nothing.
  if (set.codes.empty()) {
    return SuppressionRule{SuppressionRule::All{}};
  }
  return SuppressionRule{std::move(set)};
}

SuppressionMap build_suppression_map(std::string_view text) {
  constexpr std::uint32_t last_line = std::numeric_limits<std::uint32_t>::max();
  SuppressionMap map;
  std::uint32_t number = 0;
  std::size_t start = 0;
  // A text ending in "\n" has no empty line after it, so the loop stops at the end of the text.
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(start, end - start);
    if (newline != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    // Cheap test first: nearly every line is YAML content, which the trim and the two prefix
    // comparisons would reject anyway.
    if (line.find('#') != std::string_view::npos) {
      const std::string_view trimmed = trim_white_space(line);
      if (trimmed.starts_with(next_line_directive)) {
        // Adding 1 to the largest number would wrap to 0 and put the rule on the first line.
        const std::uint32_t target = number == last_line ? last_line : number + 1;
        map.line_rules.insert_or_assign(target,
                                        parse_rule(trimmed.substr(next_line_directive.size())));
      } else if (trimmed.starts_with(file_directive) && !map.file_rule) {
        map.file_rule = parse_rule(trimmed.substr(file_directive.size()));
      }
    }
    if (newline == std::string_view::npos) {
      break;
    }
    start = newline + 1;
    if (number != last_line) {
      ++number;
    }
  }
  return map;
}

} // namespace comment_directives
