#include <gtest/gtest.h>

#include "document_store/document_store.hpp"

namespace {

TEST(DocumentStore, KeepsTextAlwaysAndDocumentsOnlyWhenSomeLoaded) {
  document_store::DocumentStore store;
  store.open("file:///a.yaml", "a: [\n");
  store.open("file:///b.yaml", "# just a comment\n");
  store.open("file:///c.yaml", "---");
  ASSERT_TRUE(store.find("file:///a.yaml"));
  EXPECT_EQ(store.find("file:///a.yaml")->text, "a: [\n");
  EXPECT_FALSE(store.find("file:///a.yaml")->documents());
  EXPECT_FALSE(store.find("file:///b.yaml")->documents());
  ASSERT_TRUE(store.find("file:///c.yaml")->documents());
  EXPECT_EQ(store.find("file:///c.yaml")->documents()->size(), 1u);
}

TEST(DocumentStore, ChangeOnlyTouchesOpenDocumentsAndOpenReplaces) {
  document_store::DocumentStore store;
  store.change("file:///x.yaml", "a: 1\n");
  EXPECT_EQ(store.size(), 0u);
  store.open("file:///x.yaml", "a: 1\n");
  store.change("file:///x.yaml", "a: [\n");
  EXPECT_EQ(store.find("file:///x.yaml")->text, "a: [\n");
  EXPECT_FALSE(store.find("file:///x.yaml")->documents());
  store.open("file:///x.yaml", "b: 2\n---\nc: 3\n");
  EXPECT_EQ(store.find("file:///x.yaml")->documents()->size(), 2u);
  EXPECT_EQ(store.all_documents().size(), 1u);
  EXPECT_EQ(store.all_documents()[0].second, "b: 2\n---\nc: 3\n");
  store.remove("file:///x.yaml");
  EXPECT_FALSE(store.find("file:///x.yaml"));
}

} // namespace
