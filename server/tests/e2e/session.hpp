// One server process for an end-to-end test: the real kavex_yaml behind the test client, its
// `httpProxy` set to a loopback HTTP server of the test's own, so a schema the test serves with
// `http.set` is what the server downloads and nothing leaves the machine. Used by value in one
// test (`e2e::Session s;`); a file that needs more wraps it in a struct of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"

namespace e2e {

/// The "result" of request `method` sent with `id` over `client`; the test fails when no answer
/// comes (null then) or when it is an error.
inline json result_of(TestClient& client, int id, const std::string& method, json params) {
  client.request(id, method, std::move(params));
  auto response = client.response(id);
  EXPECT_TRUE(response) << "no answer to " << method << " " << id;
  if (!response)
    return json();
  EXPECT_FALSE(response->contains("error")) << response->dump();
  return (*response)["result"];
}

struct Session {
  /// Tag of the constructor that does not start the server yet.
  struct Deferred {};
  static constexpr Deferred deferred{};

  /// Started at once: the handshake with `options` (laid over the client's offline options).
  explicit Session(json options = json::object()) { start(std::move(options)); }
  /// Not started: the test sets what the loopback server answers first (a server that may
  /// download on `initialize`, e.g. for the `schemas` setting, must find it there), then calls
  /// `start`.
  explicit Session(Deferred) {}

  /// The handshake with `options` and the loopback server as `httpProxy`, once per session.
  void start(json options = json::object()) {
    options["httpProxy"] = http.origin();
    client.handshake(std::move(options));
  }

  /// The whole answer to request `method` sent with `id` (null, and the test fails, when none
  /// comes in time).
  json answer(int id, const std::string& method, json params) {
    client.request(id, method, std::move(params));
    auto message = client.response(id);
    EXPECT_TRUE(message) << "no answer to " << method << " " << id;
    return message ? *std::move(message) : json();
  }

  /// The "result" of a hover at (line, character) of `uri`, under the next id above 100;
  /// "<no answer>" when none comes.
  json hover(const std::string& uri, int line, int character) {
    const int id = ++last_id;
    client.request(id, "textDocument/hover",
                   {{"textDocument", {{"uri", uri}}},
                    {"position", {{"line", line}, {"character", character}}}});
    auto message = client.response(id);
    EXPECT_TRUE(message) << "no answer to hover " << id;
    return message ? (*message)["result"] : json("<no answer>");
  }

  // The client is declared first so that it is destroyed last: the loopback server stops first,
  // which ends any stalled download, and the process can then end at end of input.
  TestClient client{KAVEX_YAML_BINARY};
  http_test::HttpTestServer http;
  int last_id = 100;
};

} // namespace e2e
