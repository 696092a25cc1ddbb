// The typed parameters of every notification and request the method table routes, each struct
// with its decoder right under it: the one place a method's params are read. A decoder reads
// exactly the members the handler uses and never throws; what it refuses the framework answers
// with invalid params. A URI must parse as a URL and is kept as its serialization, so two
// spellings of one URL are one document. Positions and ranges stay in editor terms here; the
// handlers convert them through the document's line index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "decorators/color.hpp"
#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"

namespace server {

// --- Lifecycle, text synchronisation and the workspace --------------------------------------

struct InitializeParams {
  /// Absent when the member was absent or null.
  std::optional<nlohmann::json> initialization_options;
  /// capabilities.general.positionEncodings: the strings of the list, in the client's order of
  /// preference; empty when absent or not a list (entries that are no string are skipped).
  std::vector<std::string> position_encodings;
  /// capabilities.workspace.didChangeWatchedFiles.dynamicRegistration: true only when the
  /// member is the boolean true (absent, null or anything else is false).
  bool watched_files_dynamic_registration = false;
};
lsp::Decoded<InitializeParams> decode_initialize(nlohmann::json params);

struct DidOpenParams {
  std::string uri;
  std::string text;
  /// textDocument.version; absent when missing or not an integer.
  std::optional<std::int64_t> version;
};
lsp::Decoded<DidOpenParams> decode_did_open(nlohmann::json params);

struct DidChangeParams {
  std::string uri;
  /// The text of the last content change; absent when the list was empty.
  std::optional<std::string> last_text;
  /// textDocument.version; absent when missing or not an integer.
  std::optional<std::int64_t> version;
};
lsp::Decoded<DidChangeParams> decode_did_change(nlohmann::json params);

struct DidCloseParams {
  std::string uri;
};
lsp::Decoded<DidCloseParams> decode_did_close(nlohmann::json params);

struct DidChangeConfigurationParams {
  nlohmann::json settings;
};
lsp::Decoded<DidChangeConfigurationParams> decode_did_change_configuration(nlohmann::json params);

struct DidChangeWatchedFilesParams {
  std::vector<std::string> uris;
};
lsp::Decoded<DidChangeWatchedFilesParams> decode_did_change_watched_files(nlohmann::json params);

// --- Requests about one document -------------------------------------------------------------

/// Requests that name only a document ("textDocument.uri", normalized): document links, colors,
/// code lens, outline, folding, semantic tokens.
struct DocumentParams {
  std::string uri;
};
lsp::Decoded<DocumentParams> decode_document(nlohmann::json params);
using DecoratorParams = DocumentParams;
using DocumentSymbolParams = DocumentParams;
using FoldingRangeParams = DocumentParams;
using SemanticTokensParams = DocumentParams;

/// The params of a request about one position of one document (hover, completion, definition,
/// prepare rename): "textDocument.uri" normalized and "position".
struct DocumentPositionParams {
  std::string uri;
  lsp_types::Position position;
};
lsp::Decoded<DocumentPositionParams> decode_document_position(nlohmann::json params);
using HoverParams = DocumentPositionParams;
using CompletionParams = DocumentPositionParams;
/// textDocument/definition and textDocument/prepareRename.
using AnchorPositionParams = DocumentPositionParams;

struct ReferencesParams {
  std::string uri;
  lsp_types::Position position;
  bool include_declaration = false; ///< context.includeDeclaration
};
lsp::Decoded<ReferencesParams> decode_references(nlohmann::json params);

/// Decoded by its handler, which answers its own error for a name that cannot be used.
struct RenameParams {
  std::string uri;
  lsp_types::Position position;
  std::string new_name;
};
lsp::Decoded<RenameParams> decode_rename(nlohmann::json params);

struct SelectionRangeParams {
  std::string uri;                            ///< normalized
  std::vector<lsp_types::Position> positions; ///< in request order; may be empty
};
/// "positions" must be a list of positions (0-based line and character in the agreed unit), of at
/// most `limits::max_selection_positions`; more are refused (invalid params).
lsp::Decoded<SelectionRangeParams> decode_selection_range(nlohmann::json params);

/// colorPresentation: the color alone (its document and range are not read).
struct ColorPresentationParams {
  decorators::color::Color color;
};
/// Each of color.red, .green, .blue, .alpha must be a number; one beyond the float range reads
/// as an infinity of its sign.
lsp::Decoded<ColorPresentationParams> decode_color_presentation(nlohmann::json params);

/// Only the document and the range are read: the request's context (its diagnostics, `only`
/// filter, trigger kind) plays no part.
struct CodeActionParams {
  std::string uri; ///< normalized
  lsp_types::Range range;
};
lsp::Decoded<CodeActionParams> decode_code_action(nlohmann::json params);

// --- Formatting ------------------------------------------------------------------------------

struct FormattingParams {
  std::string uri;
  std::uint64_t tab_size = 2; ///< options.tabSize
};
lsp::Decoded<FormattingParams> decode_formatting(nlohmann::json params);

struct RangeFormattingParams {
  std::string uri;
  std::uint64_t tab_size = 2; ///< options.tabSize
  lsp_types::Range range;     ///< only the lines it touches count
};
lsp::Decoded<RangeFormattingParams> decode_range_formatting(nlohmann::json params);

struct OnTypeFormattingParams {
  std::string uri; ///< normalized
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  std::string ch;
  std::uint32_t tab_size = 0; ///< saturated at 2^32 - 1
};
lsp::Decoded<OnTypeFormattingParams> decode_on_type_formatting(nlohmann::json params);

} // namespace server
