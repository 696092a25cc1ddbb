/*
 * Answers a code action request in two passes over one shared context: first the fixes of the
 * published diagnostics that touch the requested lines, chosen by diagnostic code, then the
 * rewrites that depend only on where the range starts. The functions called for each action decide
 * whether it applies and return nothing when it does not, so the result may be empty.
 */
#include "editing/code_actions/code_actions.hpp"

#include "lsp_types/diagnostic_codes.hpp"

namespace editing::code_actions {

// Stores references and a view, not copies: the documents, index, options and URI must outlive the
// context.
Context::Context(const std::vector<yaml_parser::Document>& documents,
                 const yaml_parser::LineIndex& index, std::string_view uri,
                 const YamlFormatOptions& options)
    : documents_(documents), index_(index), uri_(uri), options_(options) {}

const std::vector<formatter::SourceComment>& Context::comments() const {
  // An empty optional means not scanned yet, while an empty vector means scanned with nothing
  // found, so a text without comments is not scanned again. The fill happens in a const method
  // without a lock, so a context belongs to one thread at a time.
  if (!comments_)
    comments_ = documents_.empty() ? std::vector<formatter::SourceComment>{}
                                   : formatter::scan_comments(text(), documents_);
  return *comments_;
}

CodeAction make_action(std::string title, std::string_view uri, std::vector<TextEdit> edits,
                       std::string_view kind,
                       std::optional<std::vector<lsp_types::Diagnostic>> diagnostics) {
  return CodeAction{std::move(title), std::string(kind), std::move(diagnostics), std::string(uri),
                    std::move(edits)};
}

bool diagnostic_in_range(const yaml_parser::LineIndex& index, const PlacedDiagnostic& diagnostic,
                         yaml_parser::Span range) {
  const auto line_of = [&](std::uint32_t offset) { return index.line_column(offset).first; };
  return line_of(diagnostic.span.start) <= line_of(range.end) &&
         line_of(diagnostic.span.end) >= line_of(range.start);
}

std::vector<CodeAction> actions_for_diagnostic(const Context& context,
                                               const PlacedDiagnostic& diagnostic) {
  namespace codes = lsp_types::codes;
  // The code is optional and may hold something other than a string; this check must precede the
  // dereference below.
  if (!diagnostic.diagnostic.code)
    return {};
  const auto* code = std::get_if<std::string>(&*diagnostic.diagnostic.code);
  if (code == nullptr)
    return {};
  if (*code == codes::flow_map)
    return flow_to_block::flow_map_to_block(context, diagnostic);
  if (*code == codes::flow_seq)
    return flow_to_block::flow_seq_to_block(context, diagnostic);
  if (*code == codes::yaml11_boolean || *code == codes::schema_yaml11_boolean)
    return yaml11_bool::yaml11_bool_actions(context, diagnostic);
  if (*code == codes::schema_yaml11_boolean_type)
    return yaml11_bool::schema_yaml11_bool_type_actions(context, diagnostic);
  if (*code == codes::yaml11_octal || *code == codes::schema_yaml11_octal)
    return yaml11_octal::yaml11_octal_actions(context, diagnostic);
  if (*code == codes::unused_anchor)
    return delete_anchor::delete_unused_anchor(context, diagnostic);
  return {};
}

std::vector<CodeAction> code_actions(const std::vector<yaml_parser::Document>& documents,
                                     const yaml_parser::LineIndex& index, yaml_parser::Span range,
                                     std::span<const PlacedDiagnostic> diagnostics,
                                     std::string_view uri, const YamlFormatOptions& options) {
  const Context context(documents, index, uri, options);
  std::vector<CodeAction> out;
  for (const auto& diagnostic : diagnostics) {
    if (!diagnostic_in_range(index, diagnostic, range))
      continue;
    for (auto& action : actions_for_diagnostic(context, diagnostic))
      out.push_back(std::move(action));
  }
  // `line_column` counts lines from 1 and the rewrites from 0, so a range starting on the first
  // line gives 0.
  const std::uint32_t line = index.line_column(range.start).first - 1;
  if (auto tabs = tab_to_spaces::tab_to_spaces(context, line))
    out.push_back(std::move(*tabs));
  // This rewrite takes the byte offset, not the line, because the cursor must be on the scalar
  // itself.
  if (auto unquoted = quoted_bool::quoted_bool_to_unquoted(context, range.start))
    out.push_back(std::move(*unquoted));
  if (auto flow = block_to_flow::block_to_flow(context, line))
    out.push_back(std::move(*flow));
  for (auto& action : block_scalar::string_to_block_scalar(context, line))
    out.push_back(std::move(action));
  return out;
}

} // namespace editing::code_actions
