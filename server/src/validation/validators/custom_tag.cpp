/*
 * Splits an entry such as "!ref mapping" into a tag and a node kind, and turns a kind back into
 * its word. Parsing has no failure result: an entry that does not end in a known kind word is kept
 * whole as the tag, without a kind.
 */
#include "validation/validators/custom_tag.hpp"

namespace validation::validators::custom_tag {

namespace {

// Folds only `text`, so `lower` must already be lower case to match.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i])
      return false;
  }
  return true;
}

std::optional<CustomTagKind> kind_named(std::string_view word) {
  if (equals_ascii_lower(word, "scalar"))
    return CustomTagKind::Scalar;
  if (equals_ascii_lower(word, "mapping"))
    return CustomTagKind::Mapping;
  if (equals_ascii_lower(word, "sequence"))
    return CustomTagKind::Sequence;
  return std::nullopt;
}

} // namespace

CustomTag parse_custom_tag(std::string_view entry) {
  // Splitting at the last space lets the tag contain spaces: "!a b scalar" gives "!a b".
  const std::size_t space = entry.rfind(' ');
  if (space == std::string_view::npos)
    return {std::string(entry), std::nullopt};
  const auto kind = kind_named(entry.substr(space + 1));
  const std::string_view tag = entry.substr(0, space);
  // Two spaces before the kind word also keep the entry whole, while " scalar" gives an empty tag
  // with kind Scalar.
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
  return "scalar";
}

} // namespace validation::validators::custom_tag
