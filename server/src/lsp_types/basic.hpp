// Positions and ranges as the editor sees them: 0-based lines and characters, where a character
// is one Unicode scalar value (no position encoding is negotiated with the editor).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lsp_types {

/// The largest line or character the protocol allows (its uinteger, 2^31 - 1). Positions are
/// written clamped to it: some clients refuse a whole message with a larger number, and a
/// position read from a client may carry one.
inline constexpr std::uint32_t max_protocol_number = 0x7FFFFFFF;
inline constexpr std::uint32_t protocol_number(std::uint32_t v) {
  return v < max_protocol_number ? v : max_protocol_number;
}

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

struct Location {
  std::string uri;
  Range range;
  friend bool operator==(const Location&, const Location&) = default;
};

nlohmann::json to_json(const Position& position);
nlohmann::json to_json(const Range& range);
nlohmann::json to_json(const Location& location);

/// Strict readers: absent when a member is missing, of the wrong type or out of the unsigned
/// 32-bit range.
std::optional<Position> position_from_json(const nlohmann::json& value);
std::optional<Range> range_from_json(const nlohmann::json& value);

} // namespace lsp_types
