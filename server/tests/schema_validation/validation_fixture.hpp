// Test fixture of the validation walk: a YAML text and a schema JSON text in, the diagnostics of
// every document out, plus a compact expected-diagnostic record for table tests.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lsp_types/diagnostic.hpp"
#include "schema/compile.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/loader.hpp"
#include "json/parse.hpp"

namespace kavex_test {

/// Compiles `schema_json` (a test failure when it is not JSON or not a schema).
inline schema::SchemaPtr compile_schema_text(std::string_view schema_json) {
  auto parsed = json::parse(schema_json);
  EXPECT_TRUE(parsed.has_value()) << "schema is not JSON: " << schema_json;
  if (!parsed)
    return nullptr;
  auto compiled = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
  EXPECT_NE(compiled, nullptr) << "not a schema: " << schema_json;
  return compiled;
}

/// Loads `yaml` and validates each document's root against `schema_json` as the server does:
/// empty path, depth 0, one shared list.
inline std::vector<lsp_types::Diagnostic> validate_text(std::string_view yaml,
                                                        std::string_view schema_json,
                                                        bool format_validation = true,
                                                        bool yaml12 = true) {
  std::vector<lsp_types::Diagnostic> diagnostics;
  const auto schema = compile_schema_text(schema_json);
  if (!schema)
    return diagnostics;
  auto loaded = yaml_parser::loader::load(yaml);
  EXPECT_TRUE(loaded.has_value()) << "YAML does not load: " << yaml;
  if (!loaded)
    return diagnostics;
  for (const auto& document : *loaded) {
    schema_validation::ValidationContext context{diagnostics, document.line_index(),
                                                 format_validation, yaml12};
    schema_validation::validate_node(document.root, *schema, {}, context, 0);
  }
  return diagnostics;
}

/// One expected diagnostic: code, severity (1 Error, 2 Warning), range as 0-based
/// (start line, start character, end line, end character), message.
struct Expected {
  std::string code;
  int severity = 1;
  std::uint32_t start_line = 0;
  std::uint32_t start_character = 0;
  std::uint32_t end_line = 0;
  std::uint32_t end_character = 0;
  std::string message;
  friend bool operator==(const Expected&, const Expected&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << "{" << e.code << ", " << e.severity << ", " << e.start_line << ":"
               << e.start_character << "-" << e.end_line << ":" << e.end_character << ", \""
               << e.message << "\"}";
  }
};

inline Expected as_expected(const lsp_types::Diagnostic& d) {
  Expected e;
  e.code = std::string(d.code_text());
  e.severity = d.severity ? static_cast<int>(*d.severity) : 0;
  e.start_line = d.range.start.line;
  e.start_character = d.range.start.character;
  e.end_line = d.range.end.line;
  e.end_character = d.range.end.character;
  e.message = d.message;
  return e;
}

inline std::vector<Expected> as_expected(const std::vector<lsp_types::Diagnostic>& diagnostics) {
  std::vector<Expected> out;
  out.reserve(diagnostics.size());
  for (const auto& d : diagnostics) {
    EXPECT_EQ(d.source, std::optional<std::string>("kavex-yaml"));
    out.push_back(as_expected(d));
  }
  return out;
}

/// A table row: YAML text and schema JSON in, the exact diagnostics out.
struct Case {
  std::string name;
  std::string yaml;
  std::string schema;
  std::vector<Expected> expected;
  bool format_validation = true;
  bool yaml12 = true;
};

inline void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(as_expected(validate_text(c.yaml, c.schema, c.format_validation, c.yaml12)),
              c.expected);
  }
}

} // namespace kavex_test
