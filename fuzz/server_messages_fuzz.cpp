// Runs the server core over any notification params: the first byte picks the method, the rest
// is read as JSON and given to that method's decoder and, when it decodes, to the Backend handler
// on an in-process run time. Settings, URIs, texts and suppression comments all come from the
// fuzzer; nothing may crash, hang or throw out of a handler.
#include <cstddef>
#include <cstdint>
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

template <class P> bool decoded(const lsp::Decoded<P>& d) { return d.index() == 0; }

} // namespace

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

  auto& w = world();
  switch (method) {
  case 0:
    if (auto d = server::decode_did_open(params); decoded(d))
      w.run(w.backend.did_open(std::get<0>(std::move(d))));
    break;
  case 1:
    if (auto d = server::decode_did_change(params); decoded(d))
      w.run(w.backend.did_change(std::get<0>(std::move(d))));
    break;
  case 2:
    if (auto d = server::decode_did_close(params); decoded(d))
      w.run(w.backend.did_close(std::get<0>(std::move(d))));
    break;
  case 3:
    if (auto d = server::decode_did_change_configuration(params); decoded(d))
      w.run(w.backend.did_change_configuration(std::get<0>(std::move(d))));
    break;
  case 4:
    if (auto d = server::decode_did_change_watched_files(params); decoded(d))
      w.run(w.backend.did_change_watched_files(std::get<0>(std::move(d))));
    break;
  default:
    if (auto d = server::decode_initialize(params); decoded(d))
      w.run(w.backend.initialize(std::get<0>(std::move(d))));
    break;
  }
  return 0;
}
