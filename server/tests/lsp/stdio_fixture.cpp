// A tiny server over the real stdio adapter, for the process-level tests: "initialize",
// "shutdown", "sleep" (blocks a pool thread for params.ms milliseconds), "echo" (answers its
// params) and "ask" (a request to the client). It answers "initialized" with a "hello"
// notification.
#include "lsp/stdio.hpp"
#include "lsp/typed_methods.hpp"

#include <chrono>
#include <thread>

using nlohmann::json;

namespace {

lsp::Decoded<int> decode_ms(const json& params) {
  auto it = params.find("ms");
  if (!params.is_object() || it == params.end() || !it->is_number_integer())
    return lsp::DecodeError{"missing field `ms`"};
  return it->get<int>();
}

} // namespace

int main() {
  return lsp::serve_stdio([](lsp::Client client, lsp::Runtime runtime) {
    lsp::MethodTable t;
    lsp::add_request(
        t, "initialize", [](const json&) -> lsp::Decoded<int> { return 0; },
        [](int) -> asio::awaitable<json> {
          co_return json{{"capabilities", json::object()}};
        });
    lsp::add_notification(t, "initialized", [client]() -> asio::awaitable<void> {
      client.send_notification("hello", json{{"from", "server"}});
      co_return;
    });
    lsp::add_request(t, "shutdown", []() -> asio::awaitable<json> { co_return nullptr; });
    lsp::add_request(
        t, "echo", [](const json& params) -> lsp::Decoded<json> { return params; },
        [](json params) -> asio::awaitable<json> { co_return params; });
    lsp::add_request(t, "sleep", decode_ms, [runtime](int ms) -> asio::awaitable<json> {
      auto work = runtime.run_blocking([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return ms;
      });
      int slept = co_await std::move(work);
      co_return json(slept);
    });
    return t;
  });
}
