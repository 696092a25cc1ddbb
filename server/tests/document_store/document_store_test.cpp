// The store of open documents and the snapshot each of them is kept as.
#include <gtest/gtest.h>

#include <memory>

#include "document_store/document_store.hpp"

namespace {

using document_store::DocumentStore;
using document_store::Snapshot;

// Every snapshot made here has no version and takes the default column unit, so the store tests
// below depend on neither; tests that do care call build directly.
document_store::SharedSnapshot snap(std::string uri, std::string text) {
  return Snapshot::build(std::move(uri), std::nullopt, std::move(text));
}

TEST(DocumentStore, KeepsTextAlwaysAndDocumentsOnlyWhenSomeLoaded) {
  DocumentStore store;
  store.open(snap("file:///a.yaml", "a: [\n"));
  store.open(snap("file:///b.yaml", "# just a comment\n"));
  store.open(snap("file:///c.yaml", "---"));
  ASSERT_TRUE(store.find("file:///a.yaml"));
  EXPECT_EQ(store.find("file:///a.yaml")->text(), "a: [\n");
  // An empty document list alone can't tell a failed load from a text that holds no document. The
  // unclosed sequence gives loaded() false with one diagnostic, while the comment-only text gives
  // loaded() true with no documents.
  EXPECT_FALSE(store.find("file:///a.yaml")->loaded());
  EXPECT_EQ(store.find("file:///a.yaml")->syntax_diagnostics().size(), 1u);
  EXPECT_TRUE(store.find("file:///b.yaml")->loaded());
  EXPECT_TRUE(store.find("file:///b.yaml")->documents().empty());
  // The bare marker opens a document even with nothing after it, so this counts one where the
  // comment-only text counts none.
  EXPECT_EQ(store.find("file:///c.yaml")->documents().size(), 1u);
}

TEST(DocumentStore, ChangeOnlyTouchesOpenDocumentsAndOpenReplaces) {
  DocumentStore store;
  // A change for a URI that was never opened is refused and must not create an entry, hence the
  // size check that follows.
  EXPECT_FALSE(store.change(snap("file:///x.yaml", "a: 1\n")));
  EXPECT_EQ(store.size(), 0u);
  store.open(snap("file:///x.yaml", "a: 1\n"));
  auto first = store.find("file:///x.yaml");
  // The new text replaces the old one although it does not load, so the store follows what the
  // editor shows, not the last text that parsed.
  EXPECT_TRUE(store.change(snap("file:///x.yaml", "a: [\n")));
  EXPECT_EQ(store.find("file:///x.yaml")->text(), "a: [\n");
  EXPECT_EQ(first->text(), "a: 1\n"); // a holder of the old snapshot keeps the old text
  store.open(snap("file:///x.yaml", "b: 2\n---\nc: 3\n"));
  EXPECT_EQ(store.find("file:///x.yaml")->documents().size(), 2u);
  // Counts open files, not YAML documents: the text just opened holds two documents but is one
  // snapshot.
  ASSERT_EQ(store.all_documents().size(), 1u);
  EXPECT_EQ(store.all_documents()[0]->text(), "b: 2\n---\nc: 3\n");
  store.remove("file:///x.yaml");
  EXPECT_FALSE(store.find("file:///x.yaml"));
}

TEST(DocumentStore, ReleaseFreesTheOldSnapshotButKeepsTheUriOpen) {
  DocumentStore store;
  store.release("file:///closed.yaml"); // not open: nothing to do
  EXPECT_EQ(store.size(), 0u);
  store.open(snap("file:///x.yaml", "a: 1\n"));
  store.open(snap("file:///y.yaml", "b: 2\n"));
  // The pointer must be weak: find's temporary result is gone at the end of this statement,
  // whereas a shared copy kept here would hold the snapshot alive and make the expired() check
  // fail.
  std::weak_ptr<const Snapshot> old = store.find("file:///x.yaml");
  store.release("file:///x.yaml");
  EXPECT_TRUE(old.expired()); // the store held the only reference
  EXPECT_FALSE(store.find("file:///x.yaml"));
  ASSERT_EQ(store.all_documents().size(), 1u); // a released entry is no document to run
  EXPECT_EQ(store.all_documents()[0]->text(), "b: 2\n");
  EXPECT_TRUE(store.change(snap("file:///x.yaml", "a: 2\n"))); // still open
  EXPECT_EQ(store.find("file:///x.yaml")->text(), "a: 2\n");
}

TEST(Snapshot, HoldsTheTextOnceSharedByItsLineIndexAndDocuments) {
  const std::string text = "a: 1\n---\nb: 2\n";
  auto s = Snapshot::build("file:///t.yaml", 7, text);
  EXPECT_EQ(s->uri(), "file:///t.yaml");
  EXPECT_EQ(s->version(), 7);
  EXPECT_EQ(s->text(), text);
  // Comparing data pointers proves one shared buffer; equal contents would also pass with two
  // copies.
  EXPECT_EQ(s->text().data(), s->line_index().source().data());
  ASSERT_EQ(s->documents().size(), 2u);
  for (const auto& document : s->documents())
    EXPECT_EQ(&document.line_index(), &s->line_index());
}

TEST(Snapshot, ReadsModelinesAndSuppressionOnce) {
  auto s = Snapshot::build("file:///t.yaml", std::nullopt,
                           "# yaml-language-server: $schema=https://example.com/s.json\n"
                           "# yaml-language-server: $tags=!a scalar,!b mapping\n"
                           "# yaml-language-server: $yamlVersion=1.1\n"
                           "# kavex-yaml-disable-next-line keyOrdering\n"
                           "a: 1\n");
  EXPECT_EQ(s->modelines().schema_url, "https://example.com/s.json");
  EXPECT_EQ(s->modelines().custom_tags, (std::vector<std::string>{"!a scalar", "!b mapping"}));
  EXPECT_EQ(s->modelines().yaml_version, "1.1");
  EXPECT_TRUE(s->suppression().is_suppressed(4, "keyOrdering"));
  EXPECT_FALSE(s->suppression().is_suppressed(4, "duplicateKey"));

  auto none = Snapshot::build("file:///u.yaml", std::nullopt, "a: 1\n");
  EXPECT_FALSE(none->modelines().schema_url);
  EXPECT_TRUE(none->modelines().custom_tags.empty());
  EXPECT_FALSE(none->modelines().yaml_version);
}

// The syntax error's position counts columns in the unit the client agreed on: after an emoji
// (two UTF-16 code units, one scalar value) the two differ by one.
TEST(Snapshot, SyntaxErrorPositionCountsTheClientsUnit) {
  // The stray second "]" is the error. Before it stand "[", the emoji, ",", a space, "a" and "]":
  // six scalar values, or seven UTF-16 units because the emoji takes two.
  const std::string text = "[\xf0\x9f\x98\x80, a]]\n";
  auto scalar =
      Snapshot::build("file:///s.yaml", std::nullopt, text, yaml_parser::ColumnUnit::ScalarValues);
  auto utf16 = Snapshot::build("file:///s.yaml", std::nullopt, text,
                               yaml_parser::ColumnUnit::Utf16CodeUnits);
  ASSERT_EQ(scalar->syntax_diagnostics().size(), 1u);
  ASSERT_EQ(utf16->syntax_diagnostics().size(), 1u);
  const auto a = scalar->syntax_diagnostics()[0].range.start;
  const auto b = utf16->syntax_diagnostics()[0].range.start;
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.character, 6u);
  EXPECT_EQ(b.character, 7u);
}

} // namespace
