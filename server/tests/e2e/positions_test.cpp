// Positions over the real process in the unit the client counts: UTF-16 code units unless the
// client offers "utf-32" at `initialize`. Each text puts characters outside the Basic
// Multilingual Plane (two UTF-16 code units, one scalar value each) before a syntax error, a
// lint range and a schema error, so the two units give different columns.
#include <gtest/gtest.h>

#include <string>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "publications.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

constexpr const char* kEmoji = "\xf0\x9f\x98\x80"; // U+1F600

struct Case {
  const char* name;
  std::string text;
  const char* code;
  // Start and end characters of the diagnostic, per unit.
  std::uint32_t utf32_start, utf32_end, utf16_start, utf16_end;
};

json first_with_code(const json& params, const std::string& code) {
  for (const auto& d : params["diagnostics"])
    if (d.value("code", "") == code)
      return d;
  return json();
}

void check(const Case& c, bool offer_utf32, const std::string& schema_proxy) {
  TestClient client(KAVEX_YAML_BINARY);
  if (offer_utf32)
    client.client_capabilities = {{"general", {{"positionEncodings", {"utf-16", "utf-32"}}}}};
  json options = json::object();
  if (!schema_proxy.empty())
    options["httpProxy"] = schema_proxy;
  auto answer = client.handshake(options);
  EXPECT_EQ(answer["result"]["capabilities"].contains("positionEncoding"), offer_utf32);

  const std::string uri = "file:///w/positions.yaml";
  client.notify("textDocument/didOpen", e2e::did_open(uri, c.text));
  // The schema's diagnostics come with a second publication, once the schema is downloaded.
  auto params = e2e::diagnostics_where(client, uri, e2e::has_code(c.code));
  ASSERT_TRUE(params) << c.name;
  auto d = first_with_code(*params, c.code);
  ASSERT_TRUE(d.is_object()) << c.name << ": " << params->dump();
  EXPECT_EQ(d["range"]["start"]["line"], 1) << c.name;
  EXPECT_EQ(d["range"]["start"]["character"], offer_utf32 ? c.utf32_start : c.utf16_start)
      << c.name << (offer_utf32 ? " utf-32" : " utf-16");
  EXPECT_EQ(d["range"]["end"]["character"], offer_utf32 ? c.utf32_end : c.utf16_end)
      << c.name << (offer_utf32 ? " utf-32" : " utf-16");
}

TEST(Positions, EveryDiagnosticCountsTheUnitTheClientAgreedOn) {
  http_test::HttpTestServer http;
  http.set("http://schemas.test/s.json",
           http_test::json_answer(R"({"properties": {"b": {"type": "integer"}}})"));
  const std::string e = kEmoji;
  const Case cases[] = {
      // "[😀😀, x]] #": the stray "]" after two emoji; the syntax range runs to the line's end.
      {"syntax", "a: 1\n[" + e + e + ", x]] #\n", "yamlSyntax", 7, 10, 9, 12},
      // A flow mapping after a key holding an emoji: the lint range covers "{x: 1}".
      {"lint", "a: 1\nk" + e + ": {x: 1}\n", "flowMap", 4, 10, 5, 11},
      // The schema error's range is the value "x" after an emoji key on its line.
      {"schema",
       "# yaml-language-server: $schema=http://schemas.test/s.json\n{" + e + ": 0, b: x}\n",
       "schemaType", 10, 11, 11, 12},
  };
  for (const auto& c : cases)
    for (bool utf32 : {false, true})
      check(c, utf32, std::string(c.code) == "schemaType" ? http.origin() : std::string());
}

} // namespace
