// Runs the server core over a series of notifications: the input is split at its NUL bytes into
// at most 16 messages; of each, the first byte picks the method and the rest is read as JSON and
// given to that method's decoder and, when it decodes, to the Backend handler on an in-process
// run time (bytes that are no JSON become a document text); four of the methods are queries
// (completion, code actions, selection ranges, colors), whose answers are dropped. Every input
// starts a fresh server state, so a finding replays from its input alone. Settings, URIs, texts and
// suppression comments all come from the fuzzer. A handler must not throw, and the server must say
// nothing to the client at the level Error (window/logMessage type 1, how it reports a failed job):
// either aborts. Schema downloads never leave the machine: every proxy the fuzzer names is
// replaced by a closed loopback port, and so is the proxy of the environment, so each download
// fails at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include "lsp/client.hpp"
#include "lsp/client_channel.hpp"
#include "server/analysis_handlers.hpp"
#include "server/backend.hpp"
#include "server/code_action_handlers.hpp"
#include "server/completion_handlers.hpp"
#include "server/decorator_handlers.hpp"
#include "server/params.hpp"
#include "json/parse.hpp"

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "server_messages_fuzz: %.*s: %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// What the client would read: every message the server writes passes here.
void observe(const std::string& text) {
  auto message = json::parse(text);
  if (!message)
    fail("a message that is no JSON", text);
  const auto& value = *message;
  const auto method = value.find("method");
  if (method == value.end() || *method != "window/logMessage")
    return;
  const auto params = value.find("params");
  if (params == value.end() || !params->is_object())
    fail("a log message without params", text);
  const auto type = params->find("type");
  if (type != params->end() && *type == 1)
    fail("the server logged an error", text);
}

// One server state: its run time, and a client whose channel hands every message to `observe`
// (the protocol state is always one in which the server may send).
struct World {
  asio::io_context io;
  asio::thread_pool pool{1};
  std::shared_ptr<lsp::detail::ClientChannel> channel = make_channel(io);
  server::Backend backend{lsp::Client{channel}, lsp::Runtime{io, pool}};

  static std::shared_ptr<lsp::detail::ClientChannel> make_channel(asio::io_context& io) {
    auto channel = std::make_shared<lsp::detail::ClientChannel>(io);
    channel->write = [](std::string text, std::string) { observe(text); };
    channel->may_send = [] { return true; };
    return channel;
  }

  // Runs the job and everything it leaves behind (a schema step after its download, work handed
  // to the pool) to the end. An exception out of the job fails the target: nothing may throw out
  // of a handler.
  template <class Job> void run(Job job) {
    asio::co_spawn(io, std::move(job), [](std::exception_ptr thrown, auto&&...) {
      if (!thrown)
        return;
      try {
        std::rethrow_exception(thrown);
      } catch (const std::exception& e) {
        fail("a handler threw", e.what());
      } catch (...) {
        fail("a handler threw", "not a std::exception");
      }
    });
    do {
      io.restart();
      io.run();
    } while (pool_handed_back());
  }

  // Work posted to the pool keeps no work of the io_context alive, so `run` can return before
  // such work hands its result back: waits until the pool's one thread has done all it holds
  // (it takes its work in order), then runs what it handed back; true when there was any.
  bool pool_handed_back() {
    std::promise<void> idle;
    asio::post(pool, [&idle] { idle.set_value(); });
    idle.get_future().wait();
    io.restart();
    return io.poll() > 0;
  }

  /// The backend as the query handlers take it; the world owns it.
  std::shared_ptr<server::Backend> shared() {
    return std::shared_ptr<server::Backend>(std::shared_ptr<server::Backend>(), &backend);
  }

  ~World() { channel->close(); }
};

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

// A query's job with its answer dropped.
template <class T> asio::awaitable<void> ignored(asio::awaitable<T> answer) {
  auto answered = co_await std::move(answer);
  (void)answered;
}

void deliver(World& w, std::uint8_t selector, std::string_view text) {
  auto parsed = json::parse(text);
  nlohmann::json params;
  if (parsed.has_value())
    params = std::move(parsed.value());
  else // not JSON: use the bytes as a document text instead
    params = {{"textDocument", {{"uri", "file:///f.yaml"}, {"text", std::string(text)}}},
              {"contentChanges", nlohmann::json::array({{{"text", std::string(text)}}})}};
  keep_offline(params);

  switch (selector % 10) {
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
  case 5:
    if (auto d = server::decode_initialize(params); d)
      w.run(w.backend.initialize(*std::move(d), nlohmann::json::object()));
    break;
  // The queries whose work may leave the protocol thread: their answers are dropped, but they
  // must not throw, with their work inline or on the pool.
  case 6:
    if (auto d = server::decode_document_position(params); d)
      w.run(ignored(server::completion(w.shared(), *std::move(d))));
    break;
  case 7:
    if (auto d = server::decode_code_action(params); d)
      w.run(ignored(server::code_action(w.shared(), *std::move(d))));
    break;
  case 8:
    if (auto d = server::decode_selection_range(params); d)
      w.run(ignored(server::selection_range(w.shared(), *std::move(d))));
    break;
  default:
    if (auto d = server::decode_document(params); d)
      w.run(ignored(server::document_color(w.shared(), *std::move(d))));
    break;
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
  std::string_view input(reinterpret_cast<const char*>(data), size);
  World w;
  for (int messages = 0; !input.empty() && messages < 16; ++messages) {
    const std::size_t end = input.find('\0');
    const std::string_view message = input.substr(0, end);
    if (!message.empty())
      deliver(w, static_cast<std::uint8_t>(message[0]), message.substr(1));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  return 0;
}
