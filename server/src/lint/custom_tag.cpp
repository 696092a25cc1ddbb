/*
 * Splits a declared tag entry at its last space into tag text and node kind, and gives the word
 * for a kind back.
 */
#include "lint/custom_tag.hpp"
#include "yaml_parser/ascii.hpp"

namespace lint::custom_tag {

namespace {

std::optional<CustomTagKind> kind_named(std::string_view word) {
  if (yaml_parser::ascii::equals_ignoring_case(word, "scalar"))
    return CustomTagKind::Scalar;
  if (yaml_parser::ascii::equals_ignoring_case(word, "mapping"))
    return CustomTagKind::Mapping;
  if (yaml_parser::ascii::equals_ignoring_case(word, "sequence"))
    return CustomTagKind::Sequence;
  return std::nullopt;
}

} // namespace

CustomTag parse_custom_tag(std::string_view entry) {
  const std::size_t space = entry.rfind(' ');
  if (space == std::string_view::npos)
    return {std::string(entry), std::nullopt};
  const auto kind = kind_named(entry.substr(space + 1));
  const std::string_view tag = entry.substr(0, space);
  // "!ref Scalar" gives "!ref" with Scalar, but "!ref  scalar" with two spaces leaves "!ref "
  // before the split, so the whole entry stays the tag.
  if (!kind || (!tag.empty() && tag.back() == ' '))
    return {std::string(entry), std::nullopt};
  return {std::string(tag), kind};
}

std::string_view kind_word(CustomTagKind kind) {
  switch (kind) {
  case CustomTagKind::Scalar:
    return "scalar";
  case CustomTagKind::Mapping:
    return "mapping";
  case CustomTagKind::Sequence:
    return "sequence";
  }
  // Reached only by a value outside the three enumerators, such as one cast from a byte.
  return "scalar";
}

} // namespace lint::custom_tag
