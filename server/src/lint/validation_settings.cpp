/*
 * Turns two setting texts into check switches by changing the defaults only on an exact match.
 */
#include "lint/validation_settings.hpp"

namespace lint::settings {

ValidationSettings ValidationSettings::from_texts(std::optional<std::string_view> flow_style,
                                                  std::optional<std::string_view> duplicate_keys) {
  ValidationSettings out;
  // An absent optional equals no text, so it passes both tests and leaves the default standing.
  if (flow_style == "off") {
    out.flow_style_enabled = false;
  } else if (flow_style == "error") {
    out.flow_style_severity = 1;
  }
  if (duplicate_keys == "off") {
    out.duplicate_keys_enabled = false;
  } else if (duplicate_keys == "warning") {
    out.duplicate_keys_severity = 2;
  }
  return out;
}

} // namespace lint::settings
