/*
 * Wires the server's parts together and answers lookups by URI. A lookup first turns its URI text
 * into a key with uri_key; a text that does not parse gives an empty result before any part is
 * asked. Building snapshots and running diagnostics are handed straight to the parts that own
 * them.
 */
#include "server/backend.hpp"

#include "url/url.hpp"

namespace server {

// Members are built in their declared order, so documents_ exists before diagnostics_: its
// callback reaches that member through this and must not run during construction. runner_ comes
// last because it is handed the other parts.
Backend::Backend(lsp::Client client, lsp::Runtime runtime, std::size_t pool_from_bytes)
    : client_(client), runtime_(runtime), work_(runtime, pool_from_bytes),
      documents_(work_, [this](const std::string& uri) { diagnostics_.drop(uri); }),
      diagnostics_(client, work_),
      schemas_(runtime, SchemaService::Outside{.log_warning =
                                                   [this](std::string message) {
                                                     log_warning(std::move(message));
                                                   }}),
      runner_(client, work_, settings_, diagnostics_, schemas_) {}

namespace {

// The key of a URI text: its serialization (two spellings of one URL are one document); none
// for a text that is no URL.
std::optional<std::string> uri_key(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed)
    return std::nullopt;
  return std::string(parsed->href());
}

} // namespace

Settings Backend::settings() { return settings_.get(); }

std::optional<std::string> Backend::document_schema_url(std::string_view uri) {
  auto key = uri_key(uri);
  if (!key)
    return std::nullopt;
  return schemas_.association(*key);
}

// An asio coroutine starts only when awaited, so the text behind uri must live until then; after
// the key is made it is not read again.
asio::awaitable<document_store::SharedSnapshot> Backend::ready_snapshot(std::string_view uri) {
  auto key = uri_key(uri);
  if (!key)
    co_return nullptr;
  auto current = documents_.current(*key);
  auto snapshot = co_await std::move(current);
  co_return snapshot;
}

std::optional<Backend::DocumentSchema> Backend::document_schema(std::string_view uri) {
  auto url = document_schema_url(uri);
  if (!url)
    return std::nullopt;
  auto schema = schemas_.cached(*url);
  // url is moved only after the cache lookup has read it; a null schema still returns the URL.
  return DocumentSchema{std::move(*url), std::move(schema)};
}

DiagnosticList Backend::get_diagnostics(std::string_view uri) {
  auto key = uri_key(uri);
  return key ? diagnostics_.stored(*key) : nullptr;
}

Backend::WorkCounts Backend::work_counts() const {
  return {documents_.texts_parsed(), runner_.texts_linted()};
}

yaml_parser::ColumnUnit Backend::column_unit() { return documents_.column_unit(); }

asio::awaitable<void> Backend::run_diagnostics(document_store::SharedSnapshot snapshot) {
  return runner_.run(std::move(snapshot));
}

document_store::SharedSnapshot
Backend::make_snapshot(std::string uri, std::optional<std::int64_t> version, std::string text) {
  return documents_.build(std::move(uri), version, std::move(text));
}

} // namespace server
