#include "server/params.hpp"

#include "url/url.hpp"

namespace server {

namespace {

using nlohmann::json;

// textDocument.version: the protocol says integer; anything else is treated as absent, as
// nothing depends on it for correctness.
std::optional<std::int64_t> text_document_version(const json& params) {
  const json* doc = member(params, "textDocument");
  const json* version = doc ? member(*doc, "version") : nullptr;
  if (!version || !version->is_number_integer())
    return std::nullopt;
  return version->get<std::int64_t>();
}

} // namespace

lsp::DecodeError missing(const char* field) {
  return lsp::DecodeError{std::string("missing field `") + field + "`"};
}

lsp::DecodeError wrong_type(const char* field, const char* expected) {
  return lsp::DecodeError{std::string("invalid type for `") + field + "`, expected " + expected};
}

const json* member(const json& object, const char* key) {
  if (!object.is_object())
    return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

yaml_parser::Expected<std::string, lsp::DecodeError> text_document_uri(const json& params) {
  const json* doc = member(params, "textDocument");
  if (!doc)
    return missing("textDocument");
  const json* uri = member(*doc, "uri");
  if (!uri)
    return missing("uri");
  return normalize_uri(*uri);
}

yaml_parser::Expected<lsp_types::Position, lsp::DecodeError> request_position(const json& params) {
  const json* position = member(params, "position");
  if (!position)
    return missing("position");
  auto decoded = lsp_types::position_from_json(*position);
  if (!decoded)
    return wrong_type("position", "a Position");
  return *decoded;
}

lsp::Decoded<DocumentPositionParams> decode_document_position(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  auto position = request_position(params);
  if (!position)
    return position.error();
  return DocumentPositionParams{std::move(uri).value(), *position};
}

yaml_parser::Expected<std::string, lsp::DecodeError> normalize_uri(const json& value) {
  if (!value.is_string())
    return wrong_type("uri", "a string");
  auto parsed = url::parse(value.get_ref<const std::string&>());
  if (!parsed)
    return lsp::DecodeError{"invalid URI: " + std::string(parsed.error().message)};
  return std::string(parsed->href());
}

lsp::Decoded<InitializeParams> decode_initialize(json params) {
  if (!params.is_object())
    return wrong_type("params", "an object");
  InitializeParams out;
  if (auto it = params.find("initializationOptions"); it != params.end() && !it->is_null())
    out.initialization_options = std::move(*it);
  const json* capabilities = member(params, "capabilities");
  const json* general = capabilities ? member(*capabilities, "general") : nullptr;
  const json* encodings = general ? member(*general, "positionEncodings") : nullptr;
  if (encodings && encodings->is_array())
    for (const auto& encoding : *encodings)
      if (encoding.is_string())
        out.position_encodings.push_back(encoding.get<std::string>());
  const json* workspace = capabilities ? member(*capabilities, "workspace") : nullptr;
  const json* watched = workspace ? member(*workspace, "didChangeWatchedFiles") : nullptr;
  const json* dynamic = watched ? member(*watched, "dynamicRegistration") : nullptr;
  out.watched_files_dynamic_registration = dynamic && dynamic->is_boolean() && dynamic->get<bool>();
  return out;
}

lsp::Decoded<DidOpenParams> decode_did_open(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  const json* text = member(params["textDocument"], "text");
  if (!text)
    return missing("text");
  if (!text->is_string())
    return wrong_type("text", "a string");
  auto version = text_document_version(params);
  return DidOpenParams{std::move(uri).value(),
                       std::move(params["textDocument"]["text"].get_ref<std::string&>()), version};
}

lsp::Decoded<DidChangeParams> decode_did_change(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  const json* changes = member(params, "contentChanges");
  if (!changes)
    return missing("contentChanges");
  if (!changes->is_array())
    return wrong_type("contentChanges", "an array");
  DidChangeParams out{std::move(uri).value(), std::nullopt, text_document_version(params)};
  for (const auto& change : *changes) {
    const json* text = member(change, "text");
    if (!text)
      return missing("text");
    if (!text->is_string())
      return wrong_type("text", "a string");
  }
  // Only the last change counts: with full synchronisation it holds the whole new text.
  if (!changes->empty())
    out.last_text = std::move(params["contentChanges"].back()["text"].get_ref<std::string&>());
  return out;
}

lsp::Decoded<DidCloseParams> decode_did_close(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  return DidCloseParams{std::move(uri).value()};
}

lsp::Decoded<DidChangeConfigurationParams> decode_did_change_configuration(json params) {
  if (!params.is_object())
    return wrong_type("params", "an object");
  auto it = params.find("settings");
  if (it == params.end())
    return missing("settings");
  return DidChangeConfigurationParams{std::move(*it)};
}

lsp::Decoded<DidChangeWatchedFilesParams> decode_did_change_watched_files(json params) {
  const json* changes = member(params, "changes");
  if (!changes)
    return missing("changes");
  if (!changes->is_array())
    return wrong_type("changes", "an array");
  DidChangeWatchedFilesParams out;
  for (const auto& change : *changes) {
    const json* uri = member(change, "uri");
    if (!uri)
      return missing("uri");
    auto normalized = normalize_uri(*uri);
    if (!normalized)
      return normalized.error();
    const json* type = member(change, "type");
    if (!type)
      return missing("type");
    if (!type->is_number_integer())
      return wrong_type("type", "an integer");
    out.uris.push_back(std::move(normalized).value());
  }
  return out;
}

} // namespace server
