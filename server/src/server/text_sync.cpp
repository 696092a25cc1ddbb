// The notifications that keep the open documents and the settings in step with the editor.
// Every new text becomes one snapshot; the store and the diagnostics run share it (nothing
// changes a snapshot after it is made). (Awaitables are made before they are awaited: g++ 12
// mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"

#include "editing/editor_config/editor_config.hpp"
#include "url/url.hpp"

namespace server {

asio::awaitable<void> Backend::did_open(DidOpenParams params) {
  auto snapshot = make_snapshot(std::move(params.uri), params.version, std::move(params.text));
  documents_.run([&](document_store::DocumentStore& store) { store.open(snapshot); });
  auto run = run_diagnostics(std::move(snapshot));
  co_await std::move(run);
}

asio::awaitable<void> Backend::did_change(DidChangeParams params) {
  if (!params.last_text)
    co_return;
  auto snapshot =
      make_snapshot(std::move(params.uri), params.version, std::move(*params.last_text));
  // A document that is not open stores nothing, but its diagnostics are still published.
  documents_.run([&](document_store::DocumentStore& store) { store.change(snapshot); });
  auto run = run_diagnostics(std::move(snapshot));
  co_await std::move(run);
}

asio::awaitable<void> Backend::did_close(DidCloseParams params) {
  // Forgetting the URI's newest run stops a run still in flight from publishing after the empty
  // list below.
  runs_.run([&](Runs& runs) { runs.newest.erase(params.uri); });
  documents_.run([&](document_store::DocumentStore& store) { store.remove(params.uri); });
  published_diagnostics_.run([&](auto& map) { map.erase(params.uri); });
  document_schemas_.run([&](auto& map) { map.erase(params.uri); });
  publish(params.uri, {});
  co_return;
}

asio::awaitable<void> Backend::did_change_configuration(DidChangeConfigurationParams params) {
  auto read = settings_from_json(params.settings);
  if (!read)
    co_return; // the stored record stays
  settings_.run([&](Settings& s) { s = std::move(read.value()); });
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
  // schemas) may have changed, so nothing is parsed again.
  auto snapshots =
      documents_.with([](document_store::DocumentStore& store) { return store.all_documents(); });
  if (!snapshots)
    co_return;
  for (auto& snapshot : *snapshots) {
    auto run = run_diagnostics(std::move(snapshot));
    co_await std::move(run);
  }
}

} // namespace server
