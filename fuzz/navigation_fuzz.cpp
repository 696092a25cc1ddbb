// Loads any bytes as the server does (columns in scalar values or, when the first byte is odd,
// in UTF-16 code units) and runs every navigation query and the outline at many positions: no
// crash, no hang, and every answer keeps the rules of `query_checks.hpp` (ranges on the text,
// selections inside their symbols, children inside their parents, visible names, rename edits
// that apply and leave a text that loads).
#include "analysis/symbols/symbols.hpp"
#include "document_store/parse_yaml.hpp"
#include "query_checks.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "navigation_fuzz: %s\ntext: %s\n", what.c_str(), text.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096)
    return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto unit = (size > 0 && (data[0] & 1) != 0) ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                                     : yaml_parser::ColumnUnit::ScalarValues;
  auto index = std::make_shared<const yaml_parser::LineIndex>(text, unit);
  const auto parsed = document_store::parse_yaml(index);
  const auto& documents = parsed.documents;
  if (documents.empty())
    return 0;

  const auto symbols = analysis::symbols::document_symbols(documents);
  if (auto problem = test_support::check_symbols(symbols, *index); !problem.empty())
    fail(problem, text);

  // Every offset of a short text, a stride through a longer one, and positions past the ends of
  // lines and of the text.
  const std::size_t step = size <= 256 ? 1 : size / 256;
  for (std::size_t offset = 0; offset <= size; offset += step) {
    const auto p = lsp_types::position_at(*index, static_cast<std::uint32_t>(offset));
    if (auto problem = test_support::check_navigation(documents, text, p); !problem.empty())
      fail(problem + " at byte " + std::to_string(offset), text);
  }
  for (std::uint32_t line = 0; line <= index->line_count(); ++line)
    if (auto problem = test_support::check_navigation(documents, text, {line, 100000});
        !problem.empty())
      fail(problem + " past the end of line " + std::to_string(line), text);
  return 0;
}
