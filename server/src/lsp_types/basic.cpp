/*
 * Converts positions, ranges and locations to JSON and reads positions and ranges back. Both
 * directions nest: a range goes through the position functions for each end, and one bad number
 * makes the whole result absent. Reading accepts more than writing emits: 4294967295 is read as it
 * stands but written as 2147483647.
 */
#include "lsp_types/basic.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace lsp_types {

nlohmann::json to_json(const Position& position) {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array.
  return {{"line", protocol_number(position.line)},
          {"character", protocol_number(position.character)}};
}

nlohmann::json to_json(const Range& range) {
  return {{"start", to_json(range.start)}, {"end", to_json(range.end)}};
}

nlohmann::json to_json(const Location& location) {
  return {{"uri", location.uri}, {"range", to_json(location.range)}};
}

namespace {

std::optional<std::uint32_t> read_u32(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer())
    return std::nullopt;
  // Unsigned values are read as such, since one above the signed 64-bit maximum would turn
  // negative through get<std::int64_t>. Either way 4294967296 is refused, as are -1 and 2.0.
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > std::numeric_limits<std::uint32_t>::max())
      return std::nullopt;
    return static_cast<std::uint32_t>(v);
  }
  auto v = it->get<std::int64_t>();
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

} // namespace

std::optional<Position> position_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return std::nullopt;
  auto line = read_u32(value, "line");
  auto character = read_u32(value, "character");
  if (!line || !character)
    return std::nullopt;
  return Position{*line, *character};
}

std::optional<Range> range_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return std::nullopt;
  auto start = value.find("start");
  auto end = value.find("end");
  if (start == value.end() || end == value.end())
    return std::nullopt;
  auto s = position_from_json(*start);
  auto e = position_from_json(*end);
  if (!s || !e)
    return std::nullopt;
  return Range{*s, *e};
}

} // namespace lsp_types
