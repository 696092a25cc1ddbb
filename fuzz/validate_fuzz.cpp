// Validates a fuzzed YAML text against a fuzzed schema: never crashes, throws or runs away.
// The input is split at its first NUL byte: the schema JSON before it, the YAML text after it
// (without a NUL the whole input serves as both, JSON being YAML). The two low bits of the
// input's length pick the YAML version and the format switch.
#include "schema/compile.hpp"
#include "schema_validation/validate.hpp"
#include "yaml_parser/loader.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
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
  const auto loaded = yaml_parser::loader::load(yaml_text);
  if (!loaded)
    return 0;

  std::vector<lsp_types::Diagnostic> diagnostics;
  for (const auto& document : *loaded) {
    schema_validation::ValidationContext context{diagnostics, document.line_index(),
                                                 (size & 1) == 0, (size & 2) == 0};
    schema_validation::validate_node(document.root, *schema, {}, context, 0);
  }
  for (const auto& d : diagnostics)
    if (d.message.empty() || !d.severity)
      __builtin_trap();
  return 0;
}
