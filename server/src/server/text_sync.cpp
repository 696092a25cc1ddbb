// The notifications that keep the open documents and the settings in step with the editor.
// Every new text becomes one snapshot; the store and the diagnostics run share it (nothing
// changes a snapshot after it is made). (Awaitables are made before they are awaited: g++ 12
// mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"

#include "editing/editor_config/editor_config.hpp"
#include "url/url.hpp"

namespace server {

asio::awaitable<void> Backend::parse_and_diagnose(const std::string& uri, std::uint64_t run) {
  auto parsing = documents_.current(uri);
  auto snapshot = co_await std::move(parsing);
  documents_.settle(uri, run);
  if (!snapshot)
    co_return;
  auto steps = runner_.diagnose(std::move(snapshot), run);
  co_await std::move(steps);
}

asio::awaitable<void> Backend::did_open(DidOpenParams params) {
  // The text replaces one still waiting for its run, which is older.
  const std::string uri = params.uri;
  const auto run = diagnostics_.begin(uri);
  documents_.set_text(uri, run, params.version, std::move(params.text), /*opens=*/true);
  auto steps = parse_and_diagnose(uri, run);
  co_await std::move(steps);
}

asio::awaitable<void> Backend::did_change(DidChangeParams params) {
  if (!params.last_text)
    co_return;
  // A change follows an open: one of a document never opened (or closed since) would give it
  // diagnostics while every query on it finds nothing. Ignored, and said once per document.
  if (!documents_.is_open(params.uri)) {
    if (documents_.first_unopened_change(params.uri))
      log_warning("Change of a document that is not open ignored: " + params.uri);
    co_return;
  }
  // The run begins before the text is parsed, and the text waits as the URI's pending change:
  // when a newer change has begun its run by the time this one gets its turn, this text is
  // never parsed. A query in between has the snapshot built itself (`ready_snapshot`), so it
  // always sees the text of every change before it.
  const std::string uri = params.uri;
  const auto run = diagnostics_.begin(uri);
  documents_.set_text(uri, run, params.version, std::move(*params.last_text), /*opens=*/false);
  auto checked = diagnostics_.still_newest(uri, run);
  if (!co_await std::move(checked))
    co_return;
  auto steps = parse_and_diagnose(uri, run);
  co_await std::move(steps);
}

asio::awaitable<void> Backend::did_close(DidCloseParams params) {
  // Forgetting the URI's newest run stops a run still in flight from publishing after the empty
  // list.
  documents_.close(params.uri);
  schemas_.dissociate(params.uri);
  diagnostics_.close(params.uri);
  co_return;
}

asio::awaitable<void> Backend::did_change_configuration(DidChangeConfigurationParams params) {
  auto read = settings_from_json(params.settings);
  if (!read) {
    // The stored record stays; the user learns which key kept the new one out.
    log_warning("Settings not applied, the previous ones stay: " + read.error().message);
    co_return;
  }
  settings_.replace(std::move(read.value()));
  // New settings may name another proxy or other schemas: failed downloads may work now.
  schemas_.forget_failures();
}

namespace {

bool names_editorconfig(const std::string& uri) {
  auto parsed = url::parse(uri);
  if (!parsed)
    return false;
  constexpr std::string_view suffix = "/.editorconfig";
  auto path = parsed->pathname();
  return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
}

} // namespace

asio::awaitable<void> Backend::did_change_watched_files(DidChangeWatchedFilesParams params) {
  for (const auto& uri : params.uris) {
    if (names_editorconfig(uri)) {
      editing::editor_config::invalidate_all();
      break; // once per notification is enough
    }
  }
  // The stored snapshots are still exact: only what the runs read besides them (settings,
  // schemas) may have changed, so nothing is parsed again (but pending changes are, since these
  // runs supersede theirs).
  auto collecting = documents_.all();
  auto snapshots = co_await std::move(collecting);
  for (auto& snapshot : snapshots) {
    auto run = run_diagnostics(std::move(snapshot));
    co_await std::move(run);
  }
}

} // namespace server
