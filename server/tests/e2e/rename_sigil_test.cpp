// Rename over the real process as an editor drives it: prepareRename answers the name without
// its sigil (what the editor pre-fills), a new name typed with "&" or "*" renames all the same,
// and a name that cannot be used answers RequestFailed (-32803) with the reason, never null.
#include <gtest/gtest.h>

#include <string>

#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;

const std::string kUri = "file:///w/rename.yaml";

const std::string kText = "base: &base\n" // 0
                          "  a: 1\n"      // 1
                          "copy: *base\n" // 2
                          "list: [*base]\n";

json range(int l0, int c0, int l1, int c1) {
  return {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}};
}

json at(int line, int character) {
  return {{"textDocument", {{"uri", kUri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

json rename_at(int line, int character, const std::string& name) {
  json p = at(line, character);
  p["newName"] = name;
  return p;
}

// A session with kText open and its first publication taken.
struct RenameSession : e2e::Session {
  RenameSession() {
    client.notify("textDocument/didOpen", e2e::did_open(kUri, kText));
    EXPECT_TRUE(client.diagnostics(kUri));
  }
};

TEST(RenameSigil, PrepareRenameAnswersTheNameAlone) {
  RenameSession s;
  struct Case {
    int line, character;
    json range;
  };
  const Case cases[] = {
      {0, 6, range(0, 7, 0, 11)}, // on the "&"
      {0, 9, range(0, 7, 0, 11)}, // inside the anchor's name
      {2, 6, range(2, 7, 2, 11)}, // on the "*"
      {3, 8, range(3, 8, 3, 12)}, // an alias in a flow sequence
      {1, 2, json()},             // on neither
  };
  int id = 1;
  for (const auto& c : cases) {
    const json message = s.answer(id++, "textDocument/prepareRename", at(c.line, c.character));
    EXPECT_EQ(message["result"], c.range) << c.line << ":" << c.character;
  }
}

TEST(RenameSigil, ANameWithEitherSigilRenames) {
  RenameSession s;
  json edits = json::array();
  edits.push_back({{"range", range(0, 6, 0, 11)}, {"newText", "&root"}});
  edits.push_back({{"range", range(2, 6, 2, 11)}, {"newText", "*root"}});
  edits.push_back({{"range", range(3, 7, 3, 12)}, {"newText", "*root"}});
  const json expected = {{"changes", {{kUri, edits}}}};
  int id = 1;
  for (const char* name : {"root", "&root", "*root"}) {
    for (const auto& [line, character] : {std::pair{0, 8}, std::pair{2, 8}}) {
      const json message = s.answer(id++, "textDocument/rename", rename_at(line, character, name));
      EXPECT_EQ(message["result"], expected) << name << " at " << line << ":" << character;
    }
  }
}

TEST(RenameSigil, ANameThatCannotBeUsedAnswersWhy) {
  RenameSession s;
  const std::string holds =
      "An anchor name holds only ASCII letters, digits, '_', '-' and '.'; the new name holds ";
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"", "The new name is empty."},
      {"&", "The new name is empty."},
      {"a b", holds + "a space."},
      {"&&a", holds + "'&'."},
      {"na\xC3\xAFve", holds + "a character beyond ASCII."},
      {std::string(257, 'n'), "The new name is longer than 256 bytes."},
  };
  int id = 1;
  for (const auto& c : cases) {
    const json message = s.answer(id++, "textDocument/rename", rename_at(2, 8, c.name));
    EXPECT_FALSE(message.contains("result")) << message.dump();
    EXPECT_EQ(message["error"], (json{{"code", -32803}, {"message", c.message}})) << message.dump();
  }
  // On neither an anchor nor an alias there is nothing to rename: null, whatever the name.
  EXPECT_EQ(s.answer(id++, "textDocument/rename", rename_at(1, 2, "a b"))["result"], json());
  // Params that do not fit are still -32602.
  json missing = at(2, 8);
  const json refused = s.answer(id++, "textDocument/rename", missing);
  EXPECT_EQ(refused["error"]["code"], -32602) << refused.dump();
}

} // namespace
