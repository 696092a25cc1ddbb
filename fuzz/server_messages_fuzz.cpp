// Runs the server core over any notification params: the first byte picks the method, the rest
// is read as JSON and given to that method's decoder and, when it decodes, to the Backend handler
// on an in-process run time. Settings, URIs, texts and suppression comments all come from the
// fuzzer; nothing may crash, hang or throw out of a handler. Schema downloads never leave the
// machine: every proxy the fuzzer names is replaced by a closed loopback port, and so is the
// proxy of the environment, so each download fails at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include "server/backend.hpp"
#include "server/params.hpp"
#include "json/parse.hpp"

namespace {

struct World {
  asio::io_context io;
  asio::thread_pool pool{1};
  server::Backend backend{lsp::Client{}, lsp::Runtime{io, pool}};

  template <class Job> void run(Job job) {
    asio::co_spawn(io, std::move(job), asio::detached);
    io.restart();
    io.run();
  }
};

World& world() {
  static World w;
  return w;
}

constexpr const char* kRefusingProxy = "http://127.0.0.1:1";

// Replaces every "httpProxy" member and every settings array's proxy position (index 8) by the
// refusing proxy, wherever it sits in the params.
void keep_offline(nlohmann::json& value) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (key == "httpProxy")
        member = kRefusingProxy;
      else
        keep_offline(member);
    }
  } else if (value.is_array()) {
    if (value.size() > 8 && value[8].is_string())
      value[8] = kRefusingProxy;
    for (auto& item : value)
      keep_offline(item);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"NO_PROXY", "no_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY",
                           "http_proxy", "all_proxy"})
    unsetenv(name);
  setenv("ALL_PROXY", kRefusingProxy, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const auto method = data[0] % 6;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto parsed = json::parse(text);
  nlohmann::json params;
  if (parsed.has_value())
    params = std::move(parsed.value());
  else // not JSON: use the bytes as a document text instead
    params = {{"textDocument", {{"uri", "file:///f.yaml"}, {"text", std::string(text)}}},
              {"contentChanges", nlohmann::json::array({{{"text", std::string(text)}}})}};

  keep_offline(params);

  auto& w = world();
  switch (method) {
  case 0:
    if (auto d = server::decode_did_open(params); d)
      w.run(w.backend.did_open(*std::move(d)));
    break;
  case 1:
    if (auto d = server::decode_did_change(params); d)
      w.run(w.backend.did_change(*std::move(d)));
    break;
  case 2:
    if (auto d = server::decode_did_close(params); d)
      w.run(w.backend.did_close(*std::move(d)));
    break;
  case 3:
    if (auto d = server::decode_did_change_configuration(params); d)
      w.run(w.backend.did_change_configuration(*std::move(d)));
    break;
  case 4:
    if (auto d = server::decode_did_change_watched_files(params); d)
      w.run(w.backend.did_change_watched_files(*std::move(d)));
    break;
  default:
    if (auto d = server::decode_initialize(params); d)
      w.run(w.backend.initialize(*std::move(d), nlohmann::json::object()));
    break;
  }
  return 0;
}
