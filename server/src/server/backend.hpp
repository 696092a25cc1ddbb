// The server state: the client handle and the locked pieces of state every handler shares, the
// handlers themselves (one per routed LSP method) and the settings accessors. Handlers run as
// jobs on the one protocol thread; each takes one lock at a time, copies out or writes, and
// releases it before the next lock and before any suspension point.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "document_store/document_store.hpp"
#include "lsp/client.hpp"
#include "lsp/runtime.hpp"
#include "lsp_types/diagnostic.hpp"
#include "schema/cache.hpp"
#include "schema/catalog.hpp"
#include "server/guarded.hpp"
#include "server/params.hpp"
#include "server/settings.hpp"
#include "yaml_parser/node.hpp"

namespace server {

/// One entry of the `schemas` setting: documents whose URI path matches `pattern` get the
/// schema at `url`.
struct SchemaAssociation {
  std::string pattern; ///< glob over the URI's path component, percent-escapes kept
  std::string url;     ///< schema URL as written in the setting (not yet normalized)
  friend bool operator==(const SchemaAssociation&, const SchemaAssociation&) = default;
};

/// The downloaded schema catalog; shared and never modified, so handing it out copies a pointer.
using SharedCatalog = std::shared_ptr<const schema::SchemaStoreCatalog>;

class Backend {
public:
  /// `Backend::new`: the client handle and the run time (for the detached registration task and
  /// blocking work). Every piece of state starts empty; the settings start as the defaults.
  Backend(lsp::Client client, lsp::Runtime runtime);

  /// The ServerCapabilities record answered to `initialize`; a fresh value each time.
  static nlohmann::json capabilities();

  // Lifecycle.
  asio::awaitable<nlohmann::json> initialize(InitializeParams params);
  asio::awaitable<void> initialized();
  asio::awaitable<nlohmann::json> shutdown();

  // Text synchronisation and workspace notifications.
  asio::awaitable<void> did_open(DidOpenParams params);
  asio::awaitable<void> did_change(DidChangeParams params);
  asio::awaitable<void> did_close(DidCloseParams params);
  asio::awaitable<void> did_change_configuration(DidChangeConfigurationParams params);
  asio::awaitable<void> did_change_watched_files(DidChangeWatchedFilesParams params);

  /// Computes, stores and publishes the diagnostics of one text for `uri`. `parse`, when given,
  /// is the parse of `text` the store already made (an edit is loaded once).
  asio::awaitable<void> parse_and_publish(std::string uri, std::string text,
                                          document_store::SharedParse parse = nullptr);

  // Settings accessors: one short hold of the settings lock each; the defaults when the key is
  // unset or the lock unusable.
  bool get_validate();
  std::optional<std::string> get_http_proxy();
  std::vector<std::string> get_custom_tags();
  bool get_key_ordering();
  YamlVersion get_yaml_version(std::string_view text);
  bool get_format_validation();
  std::string get_kubernetes_version();
  std::uint64_t get_max_items_computed();
  bool get_schema_store_enabled();
  /// One association per `schemas` entry (member value = pattern, member name = URL), in the
  /// settings map's order (by URL).
  std::vector<SchemaAssociation> get_schema_associations();
  /// The diagnostics last published for a URI text; none for no URL, an unknown URI or an
  /// unusable lock.
  std::optional<std::vector<lsp_types::Diagnostic>> get_diagnostics(std::string_view uri);

  /// The normalized schema URL last associated with a document URI text; none for no URL, a
  /// document without association or an unusable lock.
  std::optional<std::string> get_document_schema(std::string_view uri);

  // The schema step of a diagnostics run (schema_step.cpp). Each suspends only while a download
  // runs on the blocking pool; no lock is held across that.

  /// Chooses the document's schema ("$schema=" comment, `schemas` globs, Kubernetes detection,
  /// then the catalog when `schemaStore` is on), records the association and appends the schema
  /// diagnostics of every document to `diagnostics`.
  asio::awaitable<void> run_schema_validation(const std::string& uri, std::string_view text,
                                              const std::vector<yaml_parser::Document>& documents,
                                              std::vector<lsp_types::Diagnostic>& diagnostics,
                                              YamlVersion version);
  /// The stored catalog, or a fresh download of it (stored on success). A failed download sends
  /// the Warning log message and yields null; nothing is remembered, so the next call tries again.
  asio::awaitable<SharedCatalog> get_or_fetch_schemastore_catalog();
  /// Applies the policy to `url`, records the association, takes the compiled schema from the
  /// cache or downloads it, and validates `documents` against it. A refused URL or a failed
  /// download adds nothing and says nothing.
  asio::awaitable<void> process_schema(const std::string& uri, std::string_view url,
                                       const std::vector<yaml_parser::Document>& documents,
                                       std::vector<lsp_types::Diagnostic>& diagnostics,
                                       YamlVersion version);

  /// Copies of the stored record (for tests and handlers that read keys without accessors).
  std::optional<Settings> settings_snapshot();

private:
  /// Starts a pipeline run for `uri`: its number, later compared by `is_latest_run`.
  std::uint64_t begin_run(const std::string& uri);
  bool is_latest_run(const std::string& uri, std::uint64_t run);
  void publish(const std::string& uri, const std::vector<lsp_types::Diagnostic>& diagnostics);
  /// The params of "textDocument/publishDiagnostics" as JSON text (never with a version).
  static std::string publish_params(const std::string& uri,
                                    const std::vector<lsp_types::Diagnostic>& diagnostics);

  lsp::Client client_;
  lsp::Runtime runtime_;

  Guarded<document_store::DocumentStore> documents_;
  Guarded<std::unordered_map<std::string, std::vector<lsp_types::Diagnostic>>>
      published_diagnostics_;
  Guarded<Settings> settings_;
  /// Document URI -> normalized URL of its schema.
  Guarded<std::unordered_map<std::string, std::string>> document_schemas_;
  /// Only grows: entries are added once and never replaced.
  Guarded<schema::SchemaCache> schema_cache_;
  /// Null until the first successful catalog download; then kept for the life of the process.
  Guarded<SharedCatalog> schemastore_catalog_;
  /// Per URI, the number of the newest pipeline run (bumped at each start and at close): an
  /// older run that finishes late must not overwrite what a newer one published, nor publish
  /// again after the document was closed.
  Guarded<std::unordered_map<std::string, std::uint64_t>> run_sequence_;
};

} // namespace server
