// Code actions: quick fixes for the server's own diagnostics (flow collections, YAML 1.1
// booleans and octals, unused anchors) and rewrites at the cursor (tabs, quoted booleans, block
// to flow, strings to block scalars). Each action is one text edit; before it is offered the edit
// is applied to the text, the result is loaded and compared with the original, and an action
// whose result does not load, or changes data or comments beyond what its title says, is dropped.
// Everything works in byte offsets: a request's range, the diagnostics' places and the edits are
// bytes of the text; the caller converts editor positions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editing/formatter/format_options.hpp"
#include "editing/formatter/source_comments.hpp"
#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace editing::code_actions {

using formatter::YamlFormatOptions;

inline constexpr std::string_view kind_quickfix = "quickfix";
inline constexpr std::string_view kind_rewrite = "refactor.rewrite";

/// Replace the bytes of `span` with `new_text`.
struct TextEdit {
  yaml_parser::Span span;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// A diagnostic published for the document and the bytes of the text its range covers.
struct PlacedDiagnostic {
  lsp_types::Diagnostic diagnostic;
  yaml_parser::Span span;
};

/// One action: its change is the edits on the document `uri`; quick fixes list the diagnostic
/// they fix, rewrites list none.
struct CodeAction {
  std::string title;
  std::string kind;
  std::optional<std::vector<lsp_types::Diagnostic>> diagnostics;
  std::string uri;
  std::vector<TextEdit> edits;
};

CodeAction make_action(std::string title, std::string_view uri, std::vector<TextEdit> edits,
                       std::string_view kind,
                       std::optional<std::vector<lsp_types::Diagnostic>> diagnostics);

/// What every action of one request reads. `documents` are the text's loaded documents (empty
/// when it did not load), `index` the text's line index (its columns in the editor's unit).
/// Not copyable: it caches the text's comments on first use.
class Context {
public:
  Context(const std::vector<yaml_parser::Document>& documents, const yaml_parser::LineIndex& index,
          std::string_view uri, const YamlFormatOptions& options);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const std::vector<yaml_parser::Document>& documents() const { return documents_; }
  const yaml_parser::LineIndex& index() const { return index_; }
  std::string_view text() const { return index_.source(); }
  std::string_view uri() const { return uri_; }
  const YamlFormatOptions& options() const { return options_; }
  /// The comments of the text, found once (none when it did not load).
  const std::vector<formatter::SourceComment>& comments() const;

private:
  const std::vector<yaml_parser::Document>& documents_;
  const yaml_parser::LineIndex& index_;
  std::string_view uri_;
  const YamlFormatOptions& options_;
  mutable std::optional<std::vector<formatter::SourceComment>> comments_;
};

/// The answer to one request about the bytes `range` of the text: the fixes of the diagnostics
/// whose lines overlap the range's lines (in the order of `diagnostics`), then the rewrites at
/// the range's start. `diagnostics` are the ones the server published last for the document,
/// not the request's. O(text) per offered action (each is checked by loading its result).
std::vector<CodeAction> code_actions(const std::vector<yaml_parser::Document>& documents,
                                     const yaml_parser::LineIndex& index, yaml_parser::Span range,
                                     std::span<const PlacedDiagnostic> diagnostics,
                                     std::string_view uri, const YamlFormatOptions& options);

/// Whether the diagnostic's lines overlap the lines of the bytes `range` (columns are not
/// compared).
bool diagnostic_in_range(const yaml_parser::LineIndex& index, const PlacedDiagnostic& diagnostic,
                         yaml_parser::Span range);

/// The fixes for one diagnostic by its (string) code; none for other codes.
std::vector<CodeAction> actions_for_diagnostic(const Context& context,
                                               const PlacedDiagnostic& diagnostic);

namespace flow_to_block {
/// "Convert flow mapping/sequence to block style" for the flow collection whose range (one
/// character past its span's end, as the lint check reports it) is the diagnostic's; only where
/// block content can stand: the root, a block mapping's value or a block sequence's item.
std::vector<CodeAction> flow_map_to_block(const Context& context,
                                          const PlacedDiagnostic& diagnostic);
std::vector<CodeAction> flow_seq_to_block(const Context& context,
                                          const PlacedDiagnostic& diagnostic);
} // namespace flow_to_block

namespace yaml11_bool {
/// "Quote value" and "Convert to boolean" for the plain YAML 1.1 boolean the diagnostic is about.
std::vector<CodeAction> yaml11_bool_actions(const Context& context,
                                            const PlacedDiagnostic& diagnostic);
/// Only "Convert to boolean".
std::vector<CodeAction> schema_yaml11_bool_type_actions(const Context& context,
                                                        const PlacedDiagnostic& diagnostic);
} // namespace yaml11_bool

namespace yaml11_octal {
/// "Quote as string" and "Convert to YAML 1.2 octal".
std::vector<CodeAction> yaml11_octal_actions(const Context& context,
                                             const PlacedDiagnostic& diagnostic);
} // namespace yaml11_octal

namespace delete_anchor {
/// "Delete unused anchor": removes the "&name" property (and one space after it) of the node
/// whose span the diagnostic covers.
std::vector<CodeAction> delete_unused_anchor(const Context& context,
                                             const PlacedDiagnostic& diagnostic);
} // namespace delete_anchor

namespace tab_to_spaces {
/// "Convert tabs to spaces" on 0-based `line`: every tab outside scalar content becomes two
/// spaces; when the text did not load, only the tabs of the line's leading indentation.
std::optional<CodeAction> tab_to_spaces(const Context& context, std::uint32_t line);
} // namespace tab_to_spaces

namespace quoted_bool {
/// "Convert quoted string to true/false" for a quoted "true" or "false" under the cursor (a byte
/// offset: from the scalar's start up to and including its end).
std::optional<CodeAction> quoted_bool_to_unquoted(const Context& context, std::uint32_t at);
} // namespace quoted_bool

namespace block_to_flow {
/// "Convert block to flow style" for the innermost block collection whose key is on `line`.
std::optional<CodeAction> block_to_flow(const Context& context, std::uint32_t line);
/// Sets `node` and every collection in it to flow style.
void flip_to_flow(yaml_parser::Node& node);
} // namespace block_to_flow

namespace block_scalar {
/// "Convert to block scalar (literal)" and "(folded)" for a long one-line-started string value
/// or item on `line`.
std::vector<CodeAction> string_to_block_scalar(const Context& context, std::uint32_t line);
} // namespace block_scalar

} // namespace editing::code_actions
