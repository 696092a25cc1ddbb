// Validates a fuzzed YAML text against a fuzzed schema: never crashes, throws or runs away.
// The input is split at its first NUL byte: the schema JSON before it, the YAML text after it
// (without a NUL the whole input serves as both, JSON being YAML). The three low bits of the
// input's length pick the YAML version, the format switch and the column unit. Every diagnostic
// has a message, a severity and a range on the text in that unit; validating again gives the same
// diagnostics. Whatever the text, the schemas {} and true give no diagnostic and false at least
// one (but for a root alias, which names no node).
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

namespace {

schema::SchemaPtr compile(std::string_view text) {
  const auto value = json::parse(text);
  if (!value)
    fuzz_checks::fail("validate_fuzz", "a fixed schema does not parse");
  auto compiled = schema::parse_schema_with_root(*value, *value, std::nullopt, nullptr, 0);
  if (!compiled)
    fuzz_checks::fail("validate_fuzz", "a fixed schema does not compile");
  return compiled;
}

std::vector<lsp_types::Diagnostic> validate(const yaml_parser::Document& document,
                                            const schema::JsonSchema& schema, std::size_t size) {
  std::vector<lsp_types::Diagnostic> diagnostics;
  schema_validation::ValidationContext context{diagnostics, document.line_index(), (size & 1) == 0,
                                               (size & 2) == 0};
  schema_validation::validate_node(document.root, schema, {}, context, 0);
  return diagnostics;
}

} // namespace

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

  static const schema::SchemaPtr empty_schema = compile("{}");
  static const schema::SchemaPtr true_schema = compile("true");
  static const schema::SchemaPtr false_schema = compile("false");
  std::vector<lsp_types::Diagnostic> diagnostics;
  for (const auto& document : *loaded) {
    auto found = validate(document, *schema, size);
    if (!(validate(document, *schema, size) == found))
      fuzz_checks::fail("validate_fuzz", "two validations give different diagnostics");
    diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    if (!validate(document, *empty_schema, size).empty() ||
        !validate(document, *true_schema, size).empty()) {
      fuzz_checks::fail("validate_fuzz", "a diagnostic from a schema that allows everything");
    }
    // A root alias names no node of its document (nothing comes before it): it is left
    // unchecked, as every alias whose anchor is unknown.
    if (!document.root.is<yaml_parser::Node::Alias>() &&
        validate(document, *false_schema, size).empty())
      fuzz_checks::fail("validate_fuzz", "no diagnostic from the schema that allows nothing");
  }
  for (const auto& d : diagnostics) {
    if (d.message.empty() || !d.severity)
      fuzz_checks::fail("validate_fuzz", "a diagnostic without message or severity");
    fuzz_checks::check_range("validate_fuzz", *index, d.range);
  }
  return 0;
}
