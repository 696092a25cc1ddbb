// The server state: the client handle and the locked pieces of state every handler shares, the
// handlers themselves (one per routed LSP method) and the settings accessors. Handlers run as
// jobs on the one protocol thread; each takes one lock at a time, copies out or writes, and
// releases it before the next lock and before any suspension point.
#pragma once

#include <cstdint>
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
#include "server/guarded.hpp"
#include "server/params.hpp"
#include "server/settings.hpp"

namespace server {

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
  /// The diagnostics last published for a URI text; none for no URL, an unknown URI or an
  /// unusable lock.
  std::optional<std::vector<lsp_types::Diagnostic>> get_diagnostics(std::string_view uri);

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
  /// Per URI, the number of the newest pipeline run (bumped at each start and at close): an
  /// older run that finishes late must not overwrite what a newer one published, nor publish
  /// again after the document was closed.
  Guarded<std::unordered_map<std::string, std::uint64_t>> run_sequence_;
};

} // namespace server
