// The notifications that keep the open documents and the settings in step with the editor.
// Every new text is parsed once; the store and the diagnostics run share that parse (nothing
// changes a parse after it is made), and the run works on the text the handler was given.
// (Awaitables are made before they are awaited: g++ 12 mishandles temporaries inside a co_await
// operand.)
#include "server/backend.hpp"

#include "editing/editor_config/editor_config.hpp"
#include "url/url.hpp"

namespace server {

asio::awaitable<void> Backend::did_open(DidOpenParams params) {
  auto parse = document_store::parse_shared(params.text);
  documents_.run(
      [&](document_store::DocumentStore& store) { store.open(params.uri, params.text, parse); });
  auto run = parse_and_publish(std::move(params.uri), std::move(params.text), std::move(parse));
  co_await std::move(run);
}

asio::awaitable<void> Backend::did_change(DidChangeParams params) {
  if (!params.last_text)
    co_return;
  auto parse = document_store::parse_shared(*params.last_text);
  documents_.run([&](document_store::DocumentStore& store) {
    store.change(params.uri, *params.last_text, parse);
  });
  auto run =
      parse_and_publish(std::move(params.uri), std::move(*params.last_text), std::move(parse));
  co_await std::move(run);
}

asio::awaitable<void> Backend::did_close(DidCloseParams params) {
  // A run still in flight for this URI must not publish after the empty list below.
  begin_run(params.uri);
  documents_.run([&](document_store::DocumentStore& store) { store.remove(params.uri); });
  published_diagnostics_.run([&](auto& map) { map.erase(params.uri); });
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
  auto snapshot =
      documents_.with([](document_store::DocumentStore& store) { return store.all_documents(); });
  if (!snapshot)
    co_return;
  for (auto& [uri, text] : *snapshot) {
    auto run = parse_and_publish(std::move(uri), std::move(text));
    co_await std::move(run);
  }
}

} // namespace server
