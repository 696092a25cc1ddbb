// The two check switches read from the `flowStyle` and `duplicateKeys` texts: exact,
// case-sensitive words; anything else is the default.
#include "lint/validation_settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using lint::settings::ValidationSettings;

// The defaults exist in two places, the member initial values and what from_texts returns for two
// absent texts. Both must agree, so a changed default has to be changed in both.
TEST(ValidationSettings, DefaultIsBothOnFlowWarningDuplicateError) {
  const ValidationSettings defaults;
  EXPECT_TRUE(defaults.flow_style_enabled);
  EXPECT_EQ(defaults.flow_style_severity, 2u);
  EXPECT_TRUE(defaults.duplicate_keys_enabled);
  EXPECT_EQ(defaults.duplicate_keys_severity, 1u);
  const auto read = ValidationSettings::from_texts(std::nullopt, std::nullopt);
  EXPECT_EQ(read.flow_style_enabled, defaults.flow_style_enabled);
  EXPECT_EQ(read.flow_style_severity, defaults.flow_style_severity);
  EXPECT_EQ(read.duplicate_keys_enabled, defaults.duplicate_keys_enabled);
  EXPECT_EQ(read.duplicate_keys_severity, defaults.duplicate_keys_severity);
}

// An absent setting (nullopt) and an empty text are separate inputs, though both are expected to
// give the default.
struct Row {
  std::optional<std::string_view> text;
  bool enabled;
  std::uint32_t severity;
};

TEST(ValidationSettings, FlowStyle) {
  // "off" clears only the enabled flag and leaves the severity at 2. "error" is the one word that
  // changes the severity; "warning" gives the same result as the fallback that "Error", "OFF" and
  // "warn" take.
  const Row rows[] = {{"off", false, 2},  {"error", true, 1},     {"warning", true, 2},
                      {"Error", true, 2}, {"OFF", true, 2},       {"", true, 2},
                      {"warn", true, 2},  {std::nullopt, true, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text.value_or("<absent>")));
    // The other text stays absent, so the last two expectations show that one switch does not
    // disturb the other.
    const auto s = ValidationSettings::from_texts(row.text, std::nullopt);
    EXPECT_EQ(s.flow_style_enabled, row.enabled);
    EXPECT_EQ(s.flow_style_severity, row.severity);
    EXPECT_TRUE(s.duplicate_keys_enabled);
    EXPECT_EQ(s.duplicate_keys_severity, 1u);
  }
}

TEST(ValidationSettings, DuplicateKeys) {
  // The fallback severity is 1 here, so the roles swap: "warning" changes the severity to 2, while
  // "error" equals the fallback. "Warning" with a capital therefore stays at 1.
  const Row rows[] = {{"off", false, 1},    {"warning", true, 2},   {"error", true, 1},
                      {"Warning", true, 1}, {"OFF", true, 1},       {"", true, 1},
                      {"warn", true, 1},    {std::nullopt, true, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text.value_or("<absent>")));
    const auto s = ValidationSettings::from_texts(std::nullopt, row.text);
    EXPECT_EQ(s.duplicate_keys_enabled, row.enabled);
    EXPECT_EQ(s.duplicate_keys_severity, row.severity);
    EXPECT_TRUE(s.flow_style_enabled);
    EXPECT_EQ(s.flow_style_severity, 2u);
  }
}

} // namespace
