#include "server/diagnostics_scheduler.hpp"

#include <utility>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include "large_memory/buffers.hpp"
#include "lsp_types/diagnostic_text.hpp"

namespace server {

namespace {

constexpr std::string_view publish_method = "textDocument/publishDiagnostics";

} // namespace

DiagnosticsScheduler::DiagnosticsScheduler(lsp::Client client, PureWork work)
    : client_(std::move(client)), work_(std::move(work)) {}

std::uint64_t DiagnosticsScheduler::begin(const std::string& uri) {
  const std::uint64_t run = ++last_run_;
  newest_.insert_or_assign(uri, run);
  return run;
}

bool DiagnosticsScheduler::is_latest(const std::string& uri, std::uint64_t run) const {
  auto it = newest_.find(uri);
  return it != newest_.end() && it->second == run;
}

asio::awaitable<bool> DiagnosticsScheduler::still_newest(const std::string& uri,
                                                         std::uint64_t run) const {
  // A post to the io_context's queue: input read meanwhile is decoded and its jobs start (a
  // newer text of this document begins its run there) before this run goes on.
  co_await asio::post(work_.runtime().io(), asio::use_awaitable);
  co_return is_latest(uri, run);
}

DiagnosticList DiagnosticsScheduler::stored(const std::string& uri) const {
  auto it = stored_.find(uri);
  return it == stored_.end() ? nullptr : it->second;
}

void DiagnosticsScheduler::drop(const std::string& uri) { stored_.erase(uri); }

std::string
DiagnosticsScheduler::publish_message(const std::string& uri,
                                      const std::vector<lsp_types::Diagnostic>& diagnostics) {
  return publish_message(uri, diagnostics, lsp_types::diagnostics_json_size_hint(diagnostics));
}

std::string
DiagnosticsScheduler::publish_message(const std::string& uri,
                                      const std::vector<lsp_types::Diagnostic>& diagnostics,
                                      std::size_t size_hint) {
  // Never a "version": the diagnostics belong to whatever text the editor has. Written as text
  // directly and once: an edit can publish thousands of diagnostics, and a copy or a doubling of
  // the buffer would hold the text twice or more.
  std::string message = lsp::Client::notification_head(publish_method);
  // A publication of a few MiB is mapped on its own too, on huge pages where they fit: in the
  // heap its pages were fresh on a text's open, and fresh again after each edit once the heap's
  // free pages went back (`release_free_pages_after`).
  const std::size_t size = message.size() + size_hint + 2 * uri.size() + 32;
  if (size >= large_memory::mapped_block_bytes / 4)
    large_memory::reserve_mapped(message, size);
  else
    message.reserve(size);
  message += "{\"diagnostics\":";
  lsp_types::append_diagnostics_json(message, diagnostics);
  message += ",\"uri\":";
  lsp_types::append_json_string(message, uri);
  message += '}';
  // The room past the end (up to the rest of a huge page) is handed back before the message
  // waits in the queue to be sent.
  large_memory::release_unused_capacity(message);
  return message;
}

asio::awaitable<void> DiagnosticsScheduler::publish(std::uint64_t run, const std::string& uri,
                                                    std::size_t text_bytes,
                                                    DiagnosticList diagnostics) {
  if (!is_latest(uri, run))
    co_return;
  // Stored first: the list it replaces is freed before the message is written, so a long list
  // is never held three times (old, new and as text).
  stored_.insert_or_assign(uri, diagnostics);
  const std::size_t message_bytes = lsp_types::diagnostics_json_size_hint(*diagnostics);
  auto writing = work_.run(message_bytes, [uri, list = std::move(diagnostics), message_bytes] {
    return publish_message(uri, *list, message_bytes);
  });
  std::string message = co_await std::move(writing);
  // A newer run began while the message was written: it publishes its own.
  if (!is_latest(uri, run))
    co_return;
  client_.send_notification_text(publish_method, std::move(message));
  // The heap's free pages go back after a large text; nobody waits for that.
  if (work_.off_thread(text_bytes))
    asio::post(work_.runtime().pool(),
               [text_bytes] { large_memory::release_free_pages_after(text_bytes); });
}

void DiagnosticsScheduler::close(const std::string& uri) {
  newest_.erase(uri);
  stored_.erase(uri);
  client_.send_notification_text(publish_method, publish_message(uri, {}));
}

} // namespace server
