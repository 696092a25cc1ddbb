// Completion at many positions of a fuzzed YAML text with a fuzzed schema: never crashes, throws
// or runs away, and never answers more than 101 items. The input is split at its first NUL
// byte: the schema JSON before it, the YAML text after it (without a NUL the whole input serves
// as both, JSON being YAML; a prefix that is no schema means no schema). The low bit of the
// input's length picks the column unit the positions are counted in.
#include "completion/complete.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"
#include "schema/compile.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view schema_text =
      split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view yaml_text =
      split == std::string_view::npos ? input : input.substr(split + 1);

  schema::SchemaPtr schema;
  if (auto parsed = json::parse(schema_text))
    schema = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);

  const auto unit = (size & 1) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                    : yaml_parser::ColumnUnit::ScalarValues;
  const auto snapshot =
      document_store::Snapshot::build("file:///fuzz.yaml", 1, std::string(yaml_text), unit);
  const auto& index = snapshot->line_index();
  const auto& documents = snapshot->documents();
  const auto text_size = static_cast<std::uint32_t>(snapshot->text().size());
  // Every offset of a short text, an even spread over a longer one, and the end.
  const std::uint32_t step = text_size / 256 + 1;
  for (std::uint32_t offset = 0; offset <= text_size; offset += step) {
    // Through an editor position and back, as the handler receives it.
    const auto at = lsp_types::offset_of(index, lsp_types::position_at(index, offset));
    const auto items = completion::complete_at(documents, index, at, schema.get());
    if (items.size() > 101)
      __builtin_trap();
  }
  const auto items = completion::complete_at(documents, index, text_size, schema.get());
  if (items.size() > 101)
    __builtin_trap();
  return 0;
}
