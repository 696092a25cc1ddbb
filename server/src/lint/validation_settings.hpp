// The switches of the flow-style and duplicate-key checks, read from the `flowStyle` and
// `duplicateKeys` setting texts. Knows nothing of the server's `Settings` record: the pipeline
// passes the two texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lint::settings {

struct ValidationSettings {
  bool flow_style_enabled = true;
  std::uint32_t flow_style_severity = 2; ///< LSP severity: 1 Error, 2 Warning
  bool duplicate_keys_enabled = true;
  std::uint32_t duplicate_keys_severity = 1; ///< LSP severity: 1 Error, 2 Warning

  /// `flow_style`: exactly "off" disables (severity 2), exactly "error" gives severity 1,
  /// anything else or absent gives enabled with 2. `duplicate_keys`: exactly "off" disables
  /// (severity 1), exactly "warning" gives 2, anything else or absent enabled with 1.
  /// Comparisons are exact and case-sensitive. Default-constructed = neither key set.
  static ValidationSettings from_texts(std::optional<std::string_view> flow_style,
                                       std::optional<std::string_view> duplicate_keys);
};

} // namespace lint::settings
