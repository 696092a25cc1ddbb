// The server's own checks as the editor receives them: codes, messages, severities, ranges and
// tags, published in the order of the run's steps, and the settings and comments that change them.
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/lint.yaml";

const std::string kText = "# yaml-language-server: $tags=!env scalar\n" // 0
                          "b: &unused 1\n"                              // 1
                          "a: *missing\n"                               // 2
                          "flow: {x: 1}\n"                              // 3
                          "list: [1, 2]\n"                              // 4
                          "empty: {}\n"                                 // 5
                          "b: dup\n"                                    // 6
                          "k: yes\n"                                    // 7
                          "mode: 0755\n"                                // 8
                          "t: !env {k: v}\n"                            // 9
                          "u: !what x\n";                               // 10

// Keeps the order of publication, so comparing the result checks the sequence of the steps as well
// as the set of codes.
std::vector<std::string> codes(const json& diagnostics) {
  std::vector<std::string> out;
  for (const auto& d : diagnostics)
    out.push_back(d["code"].get<std::string>());
  return out;
}

json publish(TestClient& c, const std::string& text) {
  // An open replaces the text of a document already open.
  c.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  auto published = c.diagnostics(kUri);
  // A function that returns a value cannot use ASSERT_TRUE, so a missing publication is recorded
  // as a failure and an empty array lets the caller go on.
  EXPECT_TRUE(published);
  return published ? (*published)["diagnostics"] : json::array();
}

// Positions count from zero and the end is exclusive: "*missing" starts at character 3 and has 8
// characters, so its range ends at 11.
json range(int l0, int c0, int l1, int c1) {
  return {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}};
}

TEST(Lint, EveryCheckInStepOrderWithExactFields) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  auto d = publish(c, kText);
  EXPECT_EQ(codes(d),
            (std::vector<std::string>{"unresolvedAlias", "unusedAnchor", "flowMap", "flowSeq",
                                      "flowMap", "duplicateKey", "tagTypeMismatch", "unknownTag",
                                      "yaml11Boolean", "yaml11Octal"}));
  // Stops the test on a wrong count, because the checks below index up to 9.
  ASSERT_EQ(d.size(), 10u);
  // Severities are the protocol's: 1 is an error, 2 a warning, 3 information. The index is printed
  // to tell which finding failed.
  auto expect = [&](std::size_t i, int severity, const char* message, json r) {
    EXPECT_EQ(d[i]["severity"], severity) << i;
    EXPECT_EQ(d[i]["message"], message) << i;
    EXPECT_EQ(d[i]["range"], r) << i;
    EXPECT_EQ(d[i]["source"], "kavex-yaml") << i;
  };
  expect(0, 1, "Alias 'missing' has no matching anchor", range(2, 3, 2, 11));
  // An unused anchor covers its "&name" alone (the editor greys out what it covers). Node spans
  // leave out the node's properties; a flow collection's span ends at its closing bracket, and
  // the flow-style range adds one character to take the bracket in.
  expect(1, 2, "Anchor 'unused' is never used", range(1, 3, 1, 10));
  expect(2, 2, "Flow mapping style: use block style instead", range(3, 6, 3, 12));
  expect(3, 2, "Flow sequence style: use block style instead", range(4, 6, 4, 12));
  expect(4, 2, "Flow mapping style: use block style instead", range(9, 8, 9, 14));
  expect(5, 1, "Duplicate key: 'b'", range(6, 0, 6, 1));
  // Same braces as finding 4, but this check reports the bare node span, which ends at 13, where
  // the closing bracket stands, instead of 14.
  expect(6, 2, "Tag !env expects a scalar but got a mapping", range(9, 8, 9, 13));
  // The range covers the value "x" at character 9, not the tag in front of it.
  expect(7, 2, "Unknown tag: !what", range(10, 9, 10, 10));
  // Tag 1 is the protocol's "unnecessary", which lets an editor fade the text.
  EXPECT_EQ(d[1]["tags"], json::array({1}));
  for (std::size_t i = 0; i < d.size(); ++i)
    if (i != 1) {
      // The member must be absent altogether; an empty array would fail too.
      EXPECT_FALSE(d[i].contains("tags")) << i;
    }
  EXPECT_EQ(d[8]["severity"], 2);
  EXPECT_EQ(d[9]["severity"], 3);
}

TEST(Lint, SettingsAndCommentsChangeTheNextRun) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  struct Row {
    const char* name;
    json settings;
    std::string text;
    std::vector<std::string> codes;
  };
  // In the first row two mappings are out of order, "b" before "a" and "d" before "c", hence two
  // mapKeyOrder findings. A "$tags=" entry without a kind accepts any node, so "!ref x" passes
  // there although the setting asks for a sequence. The next-line comment reaches only the
  // sequence, and the mapping one line further is still reported.
  const Row rows[] = {
      {"flow style off, duplicate keys as warnings, key order on",
       json{{"flowStyle", "off"}, {"duplicateKeys", "warning"}, {"keyOrdering", true}},
       "b: 1\na: {d: 1, c: 2}\nb: 2\n",
       {"duplicateKey", "mapKeyOrder", "mapKeyOrder"}},
      {"duplicate keys off", json{{"duplicateKeys", "off"}}, "b: 1\nb: 2\n", {}},
      {"YAML 1.1 documents get no YAML 1.1 warnings",
       json{{"yamlVersion", "1.1"}},
       "k: yes\nm: 0755\n",
       {}},
      {"the comment wins over the setting",
       json{{"yamlVersion", "1.1"}},
       "# yaml-language-server: $yamlVersion=1.2\nk: yes\n",
       {"yaml11Boolean"}},
      {"custom tags from the settings",
       json{{"customTags", {"!ref sequence"}}},
       "a: !ref x\nb: !other z\n",
       {"tagTypeMismatch", "unknownTag"}},
      {"a $tags= entry replaces the setting's kind",
       json{{"customTags", {"!ref sequence"}}},
       "# yaml-language-server: $tags=!ref\na: !ref x\n",
       {}},
      {"suppressed by code on the next line",
       json::object(),
       "# kavex-yaml-disable-next-line flowSeq\na: [1]\nb: {c: 1}\n",
       {"flowMap"}},
      {"suppressed in the whole file",
       json::object(),
       "# kavex-yaml-disable-file flowMap, flowSeq\na: [1]\nb: {c: 1}\n",
       {}},
  };
  for (const auto& row : rows) {
    // One process runs all rows, and each row's settings replace the previous ones entirely:
    // flowMap is expected again under empty settings although the first row switched flow style
    // off.
    c.notify("workspace/didChangeConfiguration", json{{"settings", row.settings}});
    auto d = publish(c, row.text);
    EXPECT_EQ(codes(d), row.codes) << row.name;
    // Only the first row matches this prefix, so renaming it means changing the prefix as well.
    // Its duplicate key must now be a warning, where the default in the test above is an error.
    if (std::string(row.name).rfind("flow style off", 0) == 0 && !d.empty()) {
      EXPECT_EQ(d[0]["severity"], 2);
    }
  }
}

} // namespace
