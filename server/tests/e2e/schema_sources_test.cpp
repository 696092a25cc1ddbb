// Schemas from real use over the real process, each served by the loopback server as
// `httpProxy`: patterns written for ECMA-262 engines (lookaround, backreferences) in and out of
// combinators, schemas from the `schemas` setting that cannot be loaded, and references to names
// that mean this machine, which must never be handed to the proxy. One row per case, with the
// exact diagnostics published.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "publications.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using http_test::json_answer;

// "code: message" of each diagnostic, in published order.
std::vector<std::string> messages(const std::optional<json>& params) {
  std::vector<std::string> out;
  if (!params)
    return {"<no publishDiagnostics>"};
  for (const auto& d : (*params)["diagnostics"])
    out.push_back(d.value("code", "") + ": " + d.value("message", ""));
  return out;
}

// A session that the test starts once the loopback server serves what its rows need, without
// the schema catalog.
struct SourcesSession : e2e::Session {
  explicit SourcesSession(json options = json::object())
      : Session(deferred), options_(std::move(options)) {}
  void start() {
    options_["schemaStore"] = false;
    Session::start(std::move(options_));
  }
  // Opens `text` as `uri` and gives the first publication whose diagnostics are `expected`
  // (a run that downloads its schema publishes before and after the download), or the last one.
  std::optional<json> open(const std::string& uri, const std::string& text,
                           const std::vector<std::string>& expected) {
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    return e2e::diagnostics_where(client, uri,
                                  [&](const json& params) { return messages(params) == expected; });
  }

private:
  json options_;
};

std::string modeline(const std::string& url) {
  return "# yaml-language-server: $schema=" + url + "\n";
}

// A .pre-commit-config.yaml schema cut down to the fault: a repository is a remote one (any
// "repo" but the two reserved words, with a "rev"), "meta" or "local".
constexpr const char* kPreCommitSchema = R"j({
  "type": "object",
  "required": ["repos"],
  "properties": {
    "repos": {"type": "array", "items": {"anyOf": [
      {"type": "object", "required": ["repo", "rev"],
       "properties": {"repo": {"type": "string", "pattern": "^(?!(?:meta|local)$).*$"},
                      "rev": {"type": "string"}}},
      {"type": "object", "required": ["repo"], "properties": {"repo": {"const": "meta"}}},
      {"type": "object", "required": ["repo"], "properties": {"repo": {"const": "local"}}}
    ]}}
  }
})j";

// Patterns one property each: a lookahead and a backreference that decide, one that compiles in
// no engine (alone and as an anyOf branch), one that runs away (alone and as a oneOf branch).
constexpr const char* kPatternSchema = R"j({
  "properties": {
    "id": {"type": "string", "pattern": "^(?!-)[a-z-]+$"},
    "pair": {"type": "string", "pattern": "^(\\w)\\w*\\1$"},
    "never": {"type": "string", "pattern": "(?<=a+)b"},
    "either": {"anyOf": [{"pattern": "(?<=a+)b"}, {"type": "integer"}]},
    "runaway": {"type": "string", "pattern": "^(?!b)(a+)+$"},
    "one": {"oneOf": [{"pattern": "^(?!b)(a+)+$"}, {"type": "integer"}]}
  }
})j";

TEST(SchemaSources, EcmaScriptPatterns) {
  struct Row {
    std::string uri;
    std::string url;
    std::string body;
    std::vector<std::string> expected;
  };
  const std::string pre_commit = "http://schemas.test/pre-commit.json";
  const std::string patterns = "http://schemas.test/patterns.json";
  const std::string trap = std::string(40, 'a') + "b";
  const std::vector<Row> rows = {
      // The fault: every standard file was "does not match any of the 3 allowed schemas".
      {"file:///w/a/.pre-commit-config.yaml",
       pre_commit,
       "repos:\n- repo: https://github.com/pre-commit/pre-commit-hooks\n  rev: v4.5.0\n"
       "- repo: meta\n- repo: local\n",
       {}},
      {"file:///w/b/.pre-commit-config.yaml",
       pre_commit,
       "repos:\n- repo: https://github.com/psf/black\n",
       {"schemaType: Value at repos[0] does not match any of the 3 allowed schemas (anyOf)"}},
      {"file:///w/c/.pre-commit-config.yaml", pre_commit, "repos:\n- repo: metal\n  rev: v1\n", {}},
      {"file:///w/id-ok.yaml", patterns, "id: a-b\npair: abca\n", {}},
      {"file:///w/id-bad.yaml",
       patterns,
       "id: -a\npair: abcd\n",
       {"schemaPattern: Value at id does not match pattern: ^(?!-)[a-z-]+$",
        "schemaPattern: Value at pair does not match pattern: ^(\\w)\\w*\\1$"}},
      // What no engine compiles stays a Warning where it applies and decides no branch; when
      // the branch left its combinator undecided, the Warning is said there too.
      {"file:///w/never.yaml",
       patterns,
       "never: x\neither: x\n",
       {"schemaPatternLimit: Pattern at never could not be compiled and was not validated",
        "schemaPatternLimit: Pattern at either could not be compiled and was not validated"}},
      // A search stopped by the match limit is undecided: a Warning, no branch failure, inside
      // the oneOf as outside it.
      {"file:///w/runaway.yaml",
       patterns,
       "runaway: " + trap + "\none: " + trap + "\n",
       {"schemaPatternLimit: Pattern at runaway reached its match limit and was not validated",
        "schemaPatternLimit: Pattern at one reached its match limit and was not validated"}},
      {"file:///w/decided.yaml",
       patterns,
       "runaway: aaa\none: b\n",
       {"schemaType: Value at one does not match any of the 2 oneOf schemas"}},
  };
  SourcesSession s;
  s.http.set(pre_commit, json_answer(kPreCommitSchema));
  s.http.set(patterns, json_answer(kPatternSchema));
  s.start();
  for (const Row& row : rows) {
    const auto got = s.open(row.uri, modeline(row.url) + row.body, row.expected);
    EXPECT_EQ(messages(got), row.expected) << row.uri;
  }
  EXPECT_EQ(s.http.count(pre_commit), 1u);
  EXPECT_EQ(s.http.count(patterns), 1u);
}

// A schema the user associated through the `schemas` setting that cannot be had is said the way
// a "$schema=" comment's is, on the document's first line; the server's own guesses stay quiet.
TEST(SchemaSources, ASettingsSchemaThatCannotBeLoadedIsSaid) {
  struct Row {
    std::string uri;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"file:///w/missing/a.yaml",
       "port: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: Fetch failed: HTTP status 404"}},
      {"file:///w/html/a.yaml",
       "port: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: Unexpected content type: text/html"}},
      {"file:///w/broken/a.yaml",
       "port: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: Schema parse failed: not a JSON Schema"}},
      {"file:///w/loopback/a.yaml",
       "port: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: URL not permitted: host 'localhost.' is "
        "not permitted"}},
      {"file:///w/relative/a.yaml",
       "port: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: URL not permitted: invalid URL: relative "
        "URL without a base"}},
      // Remembered: the next document with the same URL is told at once.
      {"file:///w/missing/b.yaml",
       "# a comment first\nport: 1\n",
       {"schemaLoadFailed: Schema could not be loaded: Fetch failed: HTTP status 404"}},
      {"file:///w/missing/empty.yaml",
       "",
       {"schemaLoadFailed: Schema could not be loaded: Fetch failed: HTTP status 404"}},
      // A schema that loads validates as before.
      {"file:///w/ok/a.yaml",
       "port: x\n",
       {"schemaType: Value at port does not match type: expected integer, got string"}},
      // A Kubernetes guess that cannot be downloaded stays quiet (only the log says it).
      {"file:///w/k8s/pod.yaml", "apiVersion: v1\nkind: Pod\n", {}},
  };
  SourcesSession s(json{{"schemas",
                         {{"http://schemas.test/missing.json", "/w/missing/*.yaml"},
                          {"http://schemas.test/page.html", "/w/html/*.yaml"},
                          {"http://schemas.test/broken.json", "/w/broken/*.yaml"},
                          {"http://localhost./s.json", "/w/loopback/*.yaml"},
                          {"schemas/relative.json", "/w/relative/*.yaml"},
                          {"http://schemas.test/ok.json", "/w/ok/*.yaml"}}}});
  s.http.set("http://schemas.test/page.html",
             json_answer(R"({"type": "object"})").with_content_type("text/html"));
  s.http.set("http://schemas.test/broken.json", json_answer("[1, 2]"));
  s.http.set("http://schemas.test/ok.json",
             json_answer(R"({"properties": {"port": {"type": "integer"}}})"));
  s.start();
  for (const Row& row : rows) {
    const auto got = s.open(row.uri, row.text, row.expected);
    EXPECT_EQ(messages(got), row.expected) << row.uri;
    if (row.expected.size() == 1 && row.expected[0].starts_with("schemaLoadFailed") && got &&
        (*got)["diagnostics"].size() == 1) {
      // A Warning over the whole first line, whatever that line holds.
      const auto& d = (*got)["diagnostics"][0];
      EXPECT_EQ(d["severity"], 2);
      const std::size_t first_line = row.text.find('\n');
      const std::size_t end = first_line == std::string::npos ? row.text.size() : first_line;
      EXPECT_EQ(d["range"], (json{{"start", {{"line", 0}, {"character", 0}}},
                                  {"end", {{"line", 0}, {"character", end}}}}))
          << row.uri;
    }
  }
  EXPECT_EQ(s.http.count("http://schemas.test/missing.json"), 1u);
  EXPECT_EQ(s.http.count("http://localhost./s.json"), 0u);
}

// Names that mean this machine, and addresses the one address rule refuses, are refused before
// any request: handed to the proxy, a name would reach the proxy's own loopback and an address
// would be connected to without the check a direct connection makes. The loopback server would
// answer each of them (with a schema that every row's value breaks), so a request that got
// through would show; a "$schema" comment naming one is told on its line.
TEST(SchemaSources, LoopbackNamesAreNeverHandedToTheProxy) {
  struct Host {
    std::string url;
    std::string quoted; // the host as the refusal quotes it
  };
  const std::vector<Host> refused = {
      {"http://localhost./s.json", "localhost."},
      {"http://foo.localhost/s.json", "foo.localhost"},
      {"http://foo.localhost./s.json", "foo.localhost."},
      {"http://localhost.localdomain/s.json", "localhost.localdomain"},
      {"http://localhost.localdomain./s.json", "localhost.localdomain."},
      {"http://sub.localhost.localdomain/s.json", "sub.localhost.localdomain"},
      {"http://ip6-localhost/s.json", "ip6-localhost"},
      {"http://ip6-loopback./s.json", "ip6-loopback."},
      {"http://0.0.0.1/s.json", "0.0.0.1"},
      {"http://100.64.0.1/s.json", "100.64.0.1"},
      {"http://[fec0::1]/s.json", "[fec0::1]"},
      {"http://[64:ff9b::7f00:1]/s.json", "[64:ff9b::7f00:1]"},
      {"http://[2002:7f00:1::]/s.json", "[2002:7f00:1::]"},
      {"http://[::7f00:1]/s.json", "[::7f00:1]"},
      {"http://224.0.0.1/s.json", "224.0.0.1"},
      {"http://255.255.255.255/s.json", "255.255.255.255"},
  };
  SourcesSession s;
  // Every refused URL as a reference of one property; "last" shows the schema was applied.
  std::string refs = R"({"properties": {)";
  std::string body;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    s.http.set(refused[i].url, json_answer(R"({"type": "integer"})"));
    refs += "\"p" + std::to_string(i) + "\": {\"$ref\": \"" + refused[i].url + "\"}, ";
    body += "p" + std::to_string(i) + ": x\n";
  }
  refs += R"("last": {"type": "string"}}})";
  s.http.set("http://schemas.test/refs.json", json_answer(refs));
  s.start();
  const std::vector<std::string> applied = {
      "schemaType: Value at last does not match type: expected string, got integer"};
  EXPECT_EQ(
      messages(s.open("file:///w/refs.yaml",
                      modeline("http://schemas.test/refs.json") + body + "last: 1\n", applied)),
      applied);
  int n = 0;
  for (const Host& host : refused) {
    const std::string uri = "file:///w/loopback" + std::to_string(n++) + ".yaml";
    const std::vector<std::string> expected = {
        "schemaLoadFailed: Schema could not be loaded: URL not permitted: host '" + host.quoted +
        "' is not permitted"};
    const auto got = s.open(uri, modeline(host.url) + "a: x\n", expected);
    EXPECT_EQ(messages(got), expected) << host.url;
    // On the comment's line.
    if (got && (*got)["diagnostics"].size() == 1) {
      EXPECT_EQ((*got)["diagnostics"][0]["range"]["start"]["line"], 0) << host.url;
    }
  }
  EXPECT_EQ(s.http.count("http://schemas.test/refs.json"), 1u);
  for (const Host& host : refused)
    EXPECT_EQ(s.http.count(host.url), 0u) << host.url;
}

} // namespace
