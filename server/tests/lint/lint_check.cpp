/*
 * Turns a YAML text into the plain string that the lint tests compare. The text is parsed once,
 * then the given check is called for each document root with that document's line index, and all
 * calls append to one list that is printed in order. Problems are recorded with EXPECT macros, so
 * a failed load or a missing field marks the test as failed but still returns a string.
 */
#include "lint_check.hpp"

#include <gtest/gtest.h>

#include "document_store/parse_yaml.hpp"

namespace lint_test {

std::vector<yaml_parser::Document> load(std::string_view text) {
  auto result = document_store::parse_yaml(text);
  EXPECT_TRUE(result.diagnostics.empty())
      << "load failed: " << (result.diagnostics.empty() ? "" : result.diagnostics[0].message);
  // The move is needed because a member of a local is not moved implicitly on return.
  return std::move(result.documents);
}

std::string render(const std::vector<lsp_types::Diagnostic>& diagnostics) {
  std::string out;
  for (const auto& d : diagnostics) {
    EXPECT_EQ(d.source, std::optional<std::string>("kavex-yaml"));
    EXPECT_TRUE(d.severity.has_value());
    // The && keeps an absent code from being dereferenced.
    EXPECT_TRUE(d.code && std::holds_alternative<std::string>(*d.code));
    out += d.code_text();
    out += ' ';
    // A missing severity is treated as Hint and prints '?', the same as a real Hint.
    switch (d.severity.value_or(lsp_types::DiagnosticSeverity::Hint)) {
    case lsp_types::DiagnosticSeverity::Error:
      out += 'E';
      break;
    case lsp_types::DiagnosticSeverity::Warning:
      out += 'W';
      break;
    case lsp_types::DiagnosticSeverity::Information:
      out += 'I';
      break;
    default:
      out += '?';
      break;
    }
    out += ' ' + std::to_string(d.range.start.line) + ':' +
           std::to_string(d.range.start.character) + '-' + std::to_string(d.range.end.line) + ':' +
           std::to_string(d.range.end.character);
    if (d.tags) {
      for (auto tag : *d.tags)
        out += tag == lsp_types::DiagnosticTag::Unnecessary ? " unnecessary" : " deprecated";
    }
    out += ' ';
    out += d.message;
    out += '\n';
  }
  return out;
}

std::string run_per_document(std::string_view text, const PerDocument& check) {
  const auto documents = load(text);
  std::vector<lsp_types::Diagnostic> out;
  for (const auto& document : documents)
    check(document.root, out, document.line_index());
  return render(out);
}

} // namespace lint_test
