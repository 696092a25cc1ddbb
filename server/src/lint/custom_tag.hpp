// One declared custom tag, as a `customTags` setting entry or a "$tags=" comment names it:
// the tag text, optionally followed by one space and the node kind it belongs on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lint::custom_tag {

/// The node kind a custom tag expects; the values are the byte the kind is stored as.
enum class CustomTagKind : std::uint8_t { Scalar = 0, Mapping = 1, Sequence = 2 };

struct CustomTag {
  std::string tag;                   ///< compared exactly with a node's tag
  std::optional<CustomTagKind> kind; ///< absent: any node kind is accepted
  friend bool operator==(const CustomTag&, const CustomTag&) = default;
};

/// "<tag> <kind>" where the kind word after the last space is scalar, mapping or sequence in
/// any letter case and exactly one space precedes it; anything else is the whole entry as the
/// tag with no kind. No trimming: "!ref scalar " is a tag with a trailing space.
CustomTag parse_custom_tag(std::string_view entry);

/// "scalar", "mapping" or "sequence".
std::string_view kind_word(CustomTagKind kind);

} // namespace lint::custom_tag
