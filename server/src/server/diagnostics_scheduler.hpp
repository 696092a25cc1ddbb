// The diagnostics scheduler: which run of a document is the newest (a run stores and publishes
// only while it is), the list each document's newest run stored last, and publishing. Run
// numbers come from one counter for all URIs, so a run from before a close never matches a run
// after a reopen. Touched only on the protocol thread; what is written for the client may be
// written on the pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <asio/awaitable.hpp>

#include "lsp/client.hpp"
#include "lsp_types/diagnostic.hpp"
#include "server/pure_work.hpp"

namespace server {

/// A published list of diagnostics; shared and never modified, so handing it out copies a
/// pointer.
using DiagnosticList = std::shared_ptr<const std::vector<lsp_types::Diagnostic>>;

class DiagnosticsScheduler {
public:
  DiagnosticsScheduler(lsp::Client client, PureWork work);

  /// Starts a new run for `uri`: every earlier run of it is stale from now on.
  std::uint64_t begin(const std::string& uri);
  /// Whether `run` is still the newest run of `uri` (false for every run after a close).
  bool is_latest(const std::string& uri, std::uint64_t run) const;
  /// Lets the protocol thread read and start what has arrived, then says whether `run` is
  /// still the newest for `uri`: how a run notices between its steps that a newer text came.
  asio::awaitable<bool> still_newest(const std::string& uri, std::uint64_t run) const;

  /// The list stored for `uri` (a normalized URL text); null when none is.
  DiagnosticList stored(const std::string& uri) const;
  /// Drops the list stored for `uri`: its ranges are of a text that is gone.
  void drop(const std::string& uri);

  /// When `run` is still the newest of `uri`: stores `diagnostics` and publishes them. The
  /// message is written once, off the protocol thread for a text of a size worked on there,
  /// after the list it replaces was freed; a run that turned stale meanwhile publishes nothing.
  asio::awaitable<void> publish(std::uint64_t run, const std::string& uri, std::size_t text_bytes,
                                DiagnosticList diagnostics);
  /// The document was closed: no earlier run publishes any more, its list goes and an empty
  /// one is published.
  void close(const std::string& uri);

  /// The whole "textDocument/publishDiagnostics" message as JSON text (never with a version),
  /// written once into a buffer of about its size.
  static std::string publish_message(const std::string& uri,
                                     const std::vector<lsp_types::Diagnostic>& diagnostics);
  /// The same when the caller has `lsp_types::diagnostics_json_size_hint(diagnostics)` at hand
  /// already: a long list is not gone through once more for it.
  static std::string publish_message(const std::string& uri,
                                     const std::vector<lsp_types::Diagnostic>& diagnostics,
                                     std::size_t size_hint);

private:
  lsp::Client client_;
  PureWork work_;
  std::uint64_t last_run_ = 0;
  /// URI -> number of its newest run; closing erases the entry.
  std::unordered_map<std::string, std::uint64_t> newest_;
  std::unordered_map<std::string, DiagnosticList> stored_;
};

} // namespace server
