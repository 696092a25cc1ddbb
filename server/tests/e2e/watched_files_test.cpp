// Watched files over the real process: the server registers its file watchers dynamically only
// with a client that said it takes such a registration; any other client gets no request it
// may refuse or not understand.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

bool is_registration(const json& m) { return m.value("method", "") == "client/registerCapability"; }

struct Case {
  const char* name;
  json capabilities; // the client's "capabilities" in `initialize`
  bool registered;
};

TEST(WatchedFiles, RegisteredOnlyWhenTheClientSupportsDynamicRegistration) {
  const Case cases[] = {
      {"supported", json::parse(R"({"workspace":{"didChangeWatchedFiles":
                                    {"dynamicRegistration":true}}})"),
       true},
      {"refused", json::parse(R"({"workspace":{"didChangeWatchedFiles":
                                  {"dynamicRegistration":false}}})"),
       false},
      {"no capabilities", json::object(), false},
      {"no dynamicRegistration", json::parse(R"({"workspace":{"didChangeWatchedFiles":{}}})"),
       false},
      {"not a boolean", json::parse(R"({"workspace":{"didChangeWatchedFiles":
                                        {"dynamicRegistration":"true"}}})"),
       false},
      {"null", json::parse(R"({"workspace":{"didChangeWatchedFiles":
                               {"dynamicRegistration":null}}})"),
       false},
      // Another capability's dynamic registration says nothing about watched files.
      {"other capability", json::parse(R"({"workspace":{"didChangeConfiguration":
                                           {"dynamicRegistration":true}}})"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client(KAVEX_YAML_BINARY);
    client.client_capabilities = c.capabilities;
    client.handshake();
    // The registration, when there is one, is sent right after `initialized`.
    auto registration =
        client.wait_for(is_registration, c.registered ? std::chrono::milliseconds(10000)
                                                      : std::chrono::milliseconds(700));
    EXPECT_EQ(registration.has_value(), c.registered);
    if (registration) {
      EXPECT_EQ((*registration)["params"]["registrations"][0]["method"],
                "workspace/didChangeWatchedFiles");
      client.send({{"jsonrpc", "2.0"}, {"id", (*registration)["id"]}, {"result", nullptr}});
    }
    // Serving either way.
    client.notify("textDocument/didOpen", e2e::did_open("file:///w/a.yaml", "a: 1\n"));
    EXPECT_TRUE(client.diagnostics("file:///w/a.yaml"));
  }
}

} // namespace
