#include "document_store/parse_yaml.hpp"

#include <algorithm>

#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/loader.hpp"

namespace document_store {

namespace {

using yaml_parser::LoadError;

struct Placed {
  yaml_parser::Pos pos;
  std::string message;
  const char* code = lsp_types::codes::yaml_syntax.data();
};

Placed place(const LoadError& error) {
  if (const auto* parse = error.get<LoadError::Parse>())
    return {parse->error.pos, parse->error.message,
            parse->error.kind == yaml_parser::ErrorKind::InvalidCharacter
                ? lsp_types::codes::invalid_character.data()
                : lsp_types::codes::yaml_syntax.data()};
  if (error.is<LoadError::UnexpectedEndOfStream>())
    return {yaml_parser::Pos{0, 1, 0}, error.display()};
  yaml_parser::Pos pos;
  std::visit(
      [&](const auto& kind) {
        if constexpr (requires { kind.pos; })
          pos = kind.pos;
      },
      error.kind);
  return {pos, error.display()};
}

} // namespace

ParseResult parse_yaml(std::string_view text) {
  return parse_yaml(std::make_shared<const yaml_parser::LineIndex>(text));
}

ParseResult parse_yaml(std::shared_ptr<const yaml_parser::LineIndex> line_index) {
  const yaml_parser::LineIndex& index = *line_index;
  yaml_parser::Loader loader;
  loader.max_nesting_depth = kServerNestingDepth;
  loader.max_anchors = 10000;
  loader.max_expanded_nodes = 1000000;
  loader.scalar_schema = yaml_parser::ScalarSchema::Core;
  loader.expand_aliases = false;

  auto loaded = loader.load(line_index); // a copy: the error below still needs the index
  ParseResult result;
  if (loaded) {
    result.documents = std::move(loaded.value());
    return result;
  }
  auto placed = place(loaded.error());
  auto start = lsp_types::position_at(index, static_cast<std::uint32_t>(placed.pos.byte_offset));
  // The error is a point, not a span: the range runs to the end of its line. The real end, not a
  // huge column: some editors reject a range past the line instead of clamping it.
  const std::uint32_t line_end =
      std::max(index.line_end(start.line), static_cast<std::uint32_t>(placed.pos.byte_offset));
  lsp_types::Range range{start, lsp_types::position_at(index, line_end)};
  result.diagnostics.push_back(lsp_types::make_diagnostic(
      range, lsp_types::DiagnosticSeverity::Error, placed.code, std::move(placed.message)));
  return result;
}

} // namespace document_store
