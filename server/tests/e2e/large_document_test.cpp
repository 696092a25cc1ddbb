// A large document's work holds no answer about another one, over the real process. Its parse,
// lint, formatting and largest queries run on the blocking pool, so a hover on a two-line file
// sent right behind them is answered without waiting for them: before them, or, on a machine so
// loaded that the large work ends first, still within the hover's own bound (the large work takes
// hundreds of times longer than the hover). A formatting request cancelled while its work runs
// is answered "Canceled" and never again, and a query right after an edit sees the edited text.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

constexpr const char* kLarge = "file:///w/large.yaml";
constexpr const char* kSmall = "file:///w/small.yaml";
constexpr auto kPatience = std::chrono::seconds(120);

// About `bytes` of manifests whose first line is a flow mapping formatting lays out anew, and
// whose first value names `marker`.
std::string large_text(std::size_t bytes, const std::string& marker) {
  std::string text = "top: {name: " + marker + ",   other: 2}\n";
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "---\napiVersion: apps/v1\nkind: Deployment\nmetadata:\n  name: app-" + n +
            "\n  labels: {tier: web,   index: \"" + n +
            "\"}\nspec:\n  replicas: 3\n  template:\n    spec:\n      containers:\n        - name: "
            "main\n          image: registry.test/app:" +
            n + "\n          args: [--port, \"80\"]\n";
  }
  return text;
}

json hover_small() {
  return {{"textDocument", {{"uri", kSmall}}}, {"position", {{"line", 1}, {"character", 2}}}};
}

json on_large(json more = json::object()) {
  more["textDocument"] = {{"uri", kLarge}};
  return more;
}

// How long a hover on the small file may take while the large file is worked on: far below the
// large work (seconds in a debug build), far above a hover's own time (well under a millisecond).
constexpr auto kHoverBound = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

// When the answer to each id in `ids` arrived, and when the large file's first publication did
// (under the key -1), as time since `sent`; an id missing from the result was never answered.
std::map<int, Clock::duration> arrivals(TestClient& client, const std::vector<int>& ids,
                                        Clock::time_point sent, bool publication = false) {
  std::map<int, Clock::duration> at;
  const auto done = [&] {
    for (int id : ids) {
      if (!at.count(id))
        return false;
    }
    return !publication || at.count(-1) != 0;
  };
  while (!done()) {
    auto m = client.next(kPatience);
    if (!m)
      break;
    if (m->contains("id") && (*m)["id"].is_number_integer() && !m->contains("method")) {
      at.try_emplace((*m)["id"].get<int>(), Clock::now() - sent);
    } else if (m->value("method", "") == "textDocument/publishDiagnostics" &&
               (*m)["params"]["uri"] == kLarge) {
      at.try_emplace(-1, Clock::now() - sent);
    }
  }
  return at;
}

// The hover did not wait for the large work: it came first, or within its bound.
void expect_hover_did_not_wait(const std::map<int, Clock::duration>& at, int hover, int large) {
  ASSERT_TRUE(at.count(hover)) << "the hover was not answered";
  ASSERT_TRUE(at.count(large)) << "the large file's work did not end";
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  EXPECT_TRUE(at.at(hover) < at.at(large) || at.at(hover) <= kHoverBound)
      << "hover after " << ms(at.at(hover)) << " ms, the large work after " << ms(at.at(large))
      << " ms";
}

// One request on the large file.
struct Row {
  const char* method;
  json params;
};

// Each row's request, then a hover on the small file right behind it: the hover never waits.
void expect_hovers_behind_do_not_wait(TestClient& client, std::span<const Row> rows) {
  int id = 10;
  for (const auto& row : rows) {
    const int large = ++id;
    const int hover = ++id;
    SCOPED_TRACE(row.method);
    const auto sent = Clock::now();
    client.request(large, row.method, row.params);
    client.request(hover, "textDocument/hover", hover_small());
    expect_hover_did_not_wait(arrivals(client, {large, hover}, sent), hover, large);
  }
}

// After the handshake, the small file and `large` opened, and both published.
void open_both(TestClient& client, const std::string& large) {
  client.handshake();
  client.notify("textDocument/didOpen", e2e::did_open(kSmall, "a:\n  b: 1\n"));
  client.notify("textDocument/didOpen", e2e::did_open(kLarge, large));
  for (const char* uri : {kSmall, kLarge})
    ASSERT_TRUE(client.wait_for(
        [&](const json& m) {
          return m.value("method", "") == "textDocument/publishDiagnostics" &&
                 m["params"]["uri"] == uri;
        },
        kPatience))
        << uri;
}

class LargeDocument : public ::testing::Test {
protected:
  void SetUp() override { open_both(client, large_text(kBytes, "first")); }

  static constexpr std::size_t kBytes = std::size_t{2} << 20;
  TestClient client{KAVEX_YAML_BINARY};
};

TEST_F(LargeDocument, AHoverBehindARequestOnTheLargeFileDoesNotWaitForIt) {
  const Row rows[] = {
      {"textDocument/formatting",
       on_large({{"options", {{"tabSize", 2}, {"insertSpaces", true}}}})},
      {"textDocument/rangeFormatting",
       on_large({{"options", {{"tabSize", 2}, {"insertSpaces", true}}},
                 {"range",
                  {{"start", {{"line", 0}, {"character", 0}}},
                   {"end", {{"line", 400000}, {"character", 0}}}}}})},
      {"textDocument/foldingRange", on_large()},
      {"textDocument/semanticTokens/full", on_large()},
      // Not the outline: it stops at maxItemsComputed symbols, so it is no longer work.
  };
  expect_hovers_behind_do_not_wait(client, rows);
}

TEST_F(LargeDocument, AHoverBehindAnEditOfTheLargeFileDoesNotWaitForItsRun) {
  const auto sent = Clock::now();
  client.notify("textDocument/didChange", e2e::did_change(kLarge, {large_text(kBytes, "second")}));
  client.request(2, "textDocument/hover", hover_small());
  // The run still publishes the edited text's diagnostics.
  expect_hover_did_not_wait(arrivals(client, {2}, sent, /*publication=*/true), 2, -1);
}

// The edit's run and a formatting request right behind it work on the same new text.
TEST_F(LargeDocument, AQueryRightAfterAnEditSeesTheEditedText) {
  client.notify("textDocument/didChange", e2e::did_change(kLarge, {large_text(kBytes, "second")}));
  client.request(3, "textDocument/formatting",
                 on_large({{"options", {{"tabSize", 2}, {"insertSpaces", true}}}}));
  auto answer = client.wait_for([](const json& m) { return m.value("id", 0) == 3; }, kPatience);
  ASSERT_TRUE(answer);
  const auto& edits = (*answer)["result"];
  ASSERT_TRUE(edits.is_array() && edits.size() == 1) << answer->dump().substr(0, 300);
  const std::string text = edits[0]["newText"];
  const std::string first_line = text.substr(0, text.find('\n'));
  EXPECT_NE(first_line.find("second"), std::string::npos) << first_line;
}

TEST_F(LargeDocument, AFormattingCancelledWhileItRunsIsAnsweredCanceledOnly) {
  client.request(4, "textDocument/formatting",
                 on_large({{"options", {{"tabSize", 2}, {"insertSpaces", true}}}}));
  client.notify("$/cancelRequest", {{"id", 4}});
  client.request(5, "textDocument/hover", hover_small());
  auto cancelled = client.wait_for([](const json& m) { return m.value("id", 0) == 4; }, kPatience);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ((*cancelled)["error"]["code"], -32800) << cancelled->dump().substr(0, 200);
  ASSERT_TRUE(client.response(5));

  // The server goes on: the same request, not cancelled, gets its edit; the cancelled one's
  // result never comes.
  client.request(6, "textDocument/formatting",
                 on_large({{"options", {{"tabSize", 2}, {"insertSpaces", true}}}}));
  auto formatted = client.wait_for([](const json& m) { return m.value("id", 0) == 6; }, kPatience);
  ASSERT_TRUE(formatted);
  EXPECT_TRUE((*formatted)["result"].is_array());
  client.request(7, "shutdown");
  ASSERT_TRUE(client.response(7));
  for (const auto& m : client.pending())
    EXPECT_NE(m.value("id", 0), 4) << m.dump().substr(0, 200);
}

// A text of many distinct keys, each with small flow collections and one of ten values: the root
// mapping holds one entry per three lines, so every query that reads the whole text (the values
// of a key, every scalar, each offered edit's check) or many positions has much to do.
class ManyKeys : public ::testing::Test {
protected:
  static std::string keys_text(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(1000000 + i);
      text += "key" + n + ":\n  sub: [a, b, {c: d}]\n  v: \"x" + std::to_string(i % 10) + "\"\n";
    }
    return text;
  }

  void SetUp() override { open_both(client, keys_text(kKeys)); }

  static constexpr int kKeys = 100000;
  TestClient client{KAVEX_YAML_BINARY};
};

TEST_F(ManyKeys, AHoverBehindAQueryOnTheLargeFileDoesNotWaitForIt) {
  constexpr int lines = 3 * kKeys;
  json positions = json::array();
  for (int i = 0; i < 10000; ++i)
    positions.push_back({{"line", lines - 1 - i}, {"character", 4}});
  const Row rows[] = {
      // On a value of "v" in the text's middle: its ten values elsewhere are looked for in the
      // whole text.
      {"textDocument/completion",
       on_large({{"position", {{"line", lines / 2 + 2}, {"character", 6}}}})},
      // At the second line's flow sequence: its fix and the rewrites there are each checked
      // against the whole text.
      {"textDocument/codeAction", on_large({{"range",
                                             {{"start", {{"line", 1}, {"character", 9}}},
                                              {"end", {{"line", 1}, {"character", 9}}}}},
                                            {"context", {{"diagnostics", json::array()}}}})},
      {"textDocument/documentColor", on_large()},
      {"textDocument/selectionRange", on_large({{"positions", positions}})},
  };
  expect_hovers_behind_do_not_wait(client, rows);
}

} // namespace
