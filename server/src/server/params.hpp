// The typed parameters of the notifications and requests the core handles, with their decoders.
// A decoder reads exactly the members the handler uses; a URI must parse as a URL and is kept as
// its serialization, so two spellings of one URL are one document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "yaml_parser/expected.hpp"

namespace server {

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

struct DidOpenParams {
  std::string uri;
  std::string text;
  /// textDocument.version; absent when missing or not an integer.
  std::optional<std::int64_t> version;
};

struct DidChangeParams {
  std::string uri;
  /// The text of the last content change; absent when the list was empty.
  std::optional<std::string> last_text;
  /// textDocument.version; absent when missing or not an integer.
  std::optional<std::int64_t> version;
};

struct DidCloseParams {
  std::string uri;
};

struct DidChangeConfigurationParams {
  nlohmann::json settings;
};

struct DidChangeWatchedFilesParams {
  std::vector<std::string> uris;
};

lsp::Decoded<InitializeParams> decode_initialize(nlohmann::json params);
lsp::Decoded<DidOpenParams> decode_did_open(nlohmann::json params);
lsp::Decoded<DidChangeParams> decode_did_change(nlohmann::json params);
lsp::Decoded<DidCloseParams> decode_did_close(nlohmann::json params);
lsp::Decoded<DidChangeConfigurationParams> decode_did_change_configuration(nlohmann::json params);
lsp::Decoded<DidChangeWatchedFilesParams> decode_did_change_watched_files(nlohmann::json params);

/// The serialization of a URI text, or a decoder's description of why it is none.
yaml_parser::Expected<std::string, lsp::DecodeError> normalize_uri(const nlohmann::json& value);

/// The params of a request about one position of one document (hover, completion, definition,
/// prepare rename): "textDocument.uri" normalized and "position".
struct DocumentPositionParams {
  std::string uri;
  lsp_types::Position position;
};
lsp::Decoded<DocumentPositionParams> decode_document_position(nlohmann::json params);

// The pieces every params decoder is made of; each error text names the field.

lsp::DecodeError missing(const char* field);
lsp::DecodeError wrong_type(const char* field, const char* expected);
/// The member `key` of an object; null when `object` is no object or has no such member.
const nlohmann::json* member(const nlohmann::json& object, const char* key);
/// "textDocument.uri", normalized.
yaml_parser::Expected<std::string, lsp::DecodeError>
text_document_uri(const nlohmann::json& params);
/// "position" as an editor position.
yaml_parser::Expected<lsp_types::Position, lsp::DecodeError>
request_position(const nlohmann::json& params);

} // namespace server
