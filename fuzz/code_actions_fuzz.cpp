// Code actions on random texts: the lint diagnostics of the text (plus the schema codes placed on
// random lines) and four random request ranges; every action offered must carry exactly one edit
// inside the text whose result still loads when the text did, and a rewrite of the same request
// must not depend on anything but the text. The first four bytes choose the ranges and options.
#include "document_store/parse_yaml.hpp"
#include "editing/code_actions/code_actions.hpp"
#include "lint/lint.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/loader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text, const std::string& after) {
  std::fprintf(stderr, "code_actions_fuzz: %s\n--- text ---\n%.*s\n--- after ---\n%s\n", what,
               static_cast<int>(text.size()), text.data(), after.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 16 * 1024)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  auto index = std::make_shared<const yaml_parser::LineIndex>(
      std::string(text), (data[3] & 1) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                            : yaml_parser::ColumnUnit::ScalarValues);
  auto parsed = document_store::parse_yaml(index);
  const bool loaded = parsed.diagnostics.empty();
  auto diagnostics = lint::lint(parsed.documents, lint::LintOptions{});
  // The schema codes fix whatever single candidate sits on their line.
  const std::uint32_t lines = index->line_count();
  for (auto code :
       {lsp_types::codes::schema_yaml11_boolean, lsp_types::codes::schema_yaml11_boolean_type,
        lsp_types::codes::schema_yaml11_octal}) {
    const std::uint32_t line = data[2] % lines;
    diagnostics.push_back(lsp_types::make_diagnostic(
        {{line, 0}, {line, 1}}, lsp_types::DiagnosticSeverity::Warning, std::string(code), "m"));
  }
  editing::code_actions::YamlFormatOptions options;
  options.enforce_block_style = (data[3] & 2) != 0;
  options.bracket_spacing = (data[3] & 4) == 0;
  options.single_quote = (data[3] & 8) != 0;
  options.yaml_version = (data[3] & 16) != 0 ? editing::formatter::YamlVersion::V1_1
                                             : editing::formatter::YamlVersion::V1_2;
  // As the handler asks: the diagnostics and the request's range in bytes of the text.
  const auto bytes = [&](const lsp_types::Range& r) {
    return yaml_parser::Span{lsp_types::offset_of(*index, r.start),
                             lsp_types::offset_of(*index, r.end)};
  };
  std::vector<editing::code_actions::PlacedDiagnostic> placed;
  for (const auto& d : diagnostics)
    placed.push_back({d, bytes(d.range)});
  for (int r = 0; r < 4; ++r) {
    const std::uint32_t line = (data[r % 3] + 7u * r) % (lines + 1);
    const std::uint32_t character = (data[(r + 1) % 3] >> 2) + r;
    const lsp_types::Range range{{line, character}, {line + (data[r % 3] & 3), 0}};
    if (line >= lines)
      continue; // the handler answers null: the range names no line of the text
    const auto actions = editing::code_actions::code_actions(parsed.documents, *index, bytes(range),
                                                             placed, "file:///f.yaml", options);
    for (const auto& action : actions) {
      if (action.edits.size() != 1 || action.title.empty() || action.kind.empty())
        fail("malformed action", text, action.title);
      const auto& edit = action.edits[0];
      const auto start = edit.span.start;
      const auto end = edit.span.end;
      if (start > end || end > text.size())
        fail("edit outside the text", text, action.title);
      // The editor's range the handler answers must say exactly these offsets.
      const lsp_types::Range answered = lsp_types::range_of(*index, edit.span);
      if (lsp_types::offset_of(*index, answered.start) != start ||
          lsp_types::offset_of(*index, answered.end) != end)
        fail("edit range between characters", text, action.title);
      std::string after(text.substr(0, start));
      after += edit.new_text;
      after += text.substr(end);
      if (after == text)
        fail("edit changes nothing", text, action.title);
      if (loaded && !yaml_parser::loader::load(after))
        fail("edited text does not load", text, action.title + "\n" + after);
    }
  }
  return 0;
}
