// `initialize`, `initialized` and `shutdown`. The protocol states themselves (what may come
// before `initialize`, after `shutdown`, ...) are the framework's business, not the Backend's.
#include "server/backend.hpp"

#include <algorithm>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

namespace server {

namespace {

nlohmann::json watcher_registration() {
  nlohmann::json watchers = nlohmann::json::array();
  for (const char* glob : {"**/*.yaml", "**/*.yml", "**/.editorconfig"})
    watchers.push_back({{"globPattern", glob}, {"kind", 7}}); // create | change | delete
  return {{"registrations",
           nlohmann::json::array({{{"id", "yaml-file-watcher"},
                                   {"method", "workspace/didChangeWatchedFiles"},
                                   {"registerOptions", {{"watchers", std::move(watchers)}}}}})}};
}

// Holds nothing but its copy of the client handle; whatever the client answers, or if it never
// does, nothing follows.
asio::awaitable<void> register_watchers(lsp::Client client) {
  auto answer = client.send_request("client/registerCapability", watcher_registration());
  co_await std::move(answer);
}

} // namespace

asio::awaitable<nlohmann::json> Backend::initialize(InitializeParams params,
                                                    const nlohmann::json& capabilities) {
  Settings chosen = Settings::defaults();
  if (params.initialization_options) {
    auto read = settings_from_json(*params.initialization_options);
    if (read)
      chosen = std::move(read.value());
    else
      // Nothing reaches the client before `initialized`: the warning waits for it.
      settings_.hold_startup_warning("Settings not applied, the defaults stay: " +
                                     read.error().message);
  }
  settings_.replace(std::move(chosen));

  // Columns are counted in Unicode scalar values when the client can take them ("utf-32");
  // otherwise in UTF-16 code units, what a client that says nothing expects.
  const bool utf32 = std::find(params.position_encodings.begin(), params.position_encodings.end(),
                               "utf-32") != params.position_encodings.end();
  const auto unit =
      utf32 ? yaml_parser::ColumnUnit::ScalarValues : yaml_parser::ColumnUnit::Utf16CodeUnits;
  documents_.set_column_unit(unit);
  settings_.register_watchers = params.watched_files_dynamic_registration;

  nlohmann::json announced = capabilities;
  if (utf32)
    announced["positionEncoding"] = "utf-32";
  co_return nlohmann::json{{"capabilities", std::move(announced)}};
}

asio::awaitable<void> Backend::initialized() {
  if (auto warning = settings_.take_startup_warning())
    log_warning(std::move(*warning));
  // A client that did not say it takes a dynamic registration of watched files may refuse it,
  // or watch files on its own terms: it gets none.
  if (settings_.register_watchers)
    asio::co_spawn(runtime_.io(), register_watchers(client_), asio::detached);
  co_return;
}

asio::awaitable<nlohmann::json> Backend::shutdown() { co_return nullptr; }

void Backend::log_warning(std::string message) {
  client_.send_notification("window/logMessage",
                            nlohmann::json{{"type", 2}, {"message", std::move(message)}});
}

} // namespace server
