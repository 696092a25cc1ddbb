// Validates a fuzzed YAML text against a fuzzed schema: never crashes, throws or runs away.
// The input is split at its first NUL byte: the schema JSON before it, the YAML text after it
// (without a NUL the whole input serves as both, JSON being YAML). The three low bits of the
// input's length pick the YAML version, the format switch and the column unit. Every diagnostic
// has a message, a severity and a range on the text in that unit.
#include "ranges_on_text.hpp"
#include "schema/compile.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/loader.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bigger inputs only slow the search down; the work per byte is what is being looked at.
  if (size > 8192)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view schema_text =
      split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view yaml_text =
      split == std::string_view::npos ? input : input.substr(split + 1);

  auto parsed = json::parse(schema_text);
  if (!parsed)
    return 0;
  const auto schema = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
  if (!schema)
    return 0;
  const auto unit = (size & 4) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                    : yaml_parser::ColumnUnit::ScalarValues;
  const auto index = std::make_shared<const yaml_parser::LineIndex>(
      std::make_shared<const std::string>(yaml_text), unit);
  const auto loaded = yaml_parser::Loader{}.load(index);
  if (!loaded)
    return 0;

  std::vector<lsp_types::Diagnostic> diagnostics;
  for (const auto& document : *loaded) {
    schema_validation::ValidationContext context{diagnostics, document.line_index(),
                                                 (size & 1) == 0, (size & 2) == 0};
    schema_validation::validate_node(document.root, *schema, {}, context, 0);
  }
  for (const auto& d : diagnostics) {
    if (d.message.empty() || !d.severity)
      fuzz_checks::fail("validate_fuzz", "a diagnostic without message or severity");
    fuzz_checks::check_range("validate_fuzz", *index, d.range);
  }
  return 0;
}
