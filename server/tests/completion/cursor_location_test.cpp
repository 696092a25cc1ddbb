// Where the cursor stands: each case of the location with its key, key path and nodes, on
// annotated texts ("^" marks the cursor).
#include <gtest/gtest.h>

#include <string>

#include "completion/cursor_location.hpp"
#include "completion_fixture.hpp"
#include "document_store/snapshot.hpp"

namespace {

using completion::CursorLocation;
using completion_test::strip_cursor;
using yaml_parser::Node;

// "<case> key=<k> path=<a.b.[]>[ mapping@<start>][ sequence@<start>][ item@<start>]".
std::string located(std::string_view marked) {
  auto [text, offset] = strip_cursor(marked);
  auto snapshot = document_store::Snapshot::build("file:///t.yaml", 1, std::move(text));
  const auto location = completion::cursor_location::locate_cursor(snapshot->documents(),
                                                                   snapshot->line_index(), offset);
  static const char* const names[] = {"OnKey",          "OnValue",    "NewKeyInMapping",
                                      "InSequenceItem", "InSequence", "NoLocation"};
  std::string out = names[static_cast<int>(location.kind)];
  if (location.kind == CursorLocation::Kind::NoLocation)
    return out;
  if (location.kind == CursorLocation::Kind::OnKey ||
      location.kind == CursorLocation::Kind::OnValue)
    out += " key=" + std::string(location.key);
  out += " path=";
  for (std::size_t i = 0; i < location.path.size(); ++i)
    out += (i ? "." : "") + std::string(location.path[i]);
  if (location.mapping)
    out += " mapping@" + std::to_string(location.mapping->loc.start);
  if (location.sequence)
    out += " sequence@" + std::to_string(location.sequence->loc.start);
  if (location.item)
    out += " item@" + std::to_string(location.item->loc().start);
  return out;
}

TEST(CursorLocation, KeysValuesAndTheEndOfAWord) {
  struct Row {
    const char* marked;
    const char* expected;
  };
  const Row rows[] = {
      {"^", "NoLocation"},
      {"# only a comment\n^", "NoLocation"},
      {"na^me: foo", "OnKey key=name path= mapping@0"},
      {"name: f^oo", "OnValue key=name path="},
      // At the end of a word being typed: still on it (the key, the value).
      {"name^: foo", "OnKey key=name path= mapping@0"},
      {"name: foo^", "OnValue key=name path="},
      {"name: foo^\nnext: 1\n", "OnValue key=name path="},
      // Between the colon and the value, and after the value's line ended: nothing.
      {"name:^ foo", "NoLocation"},
      {"name: foo ^\n", "NoLocation"},
      // After a key whose value starts on a later line, or is empty.
      {"name: ^\nnext: 1\n", "OnValue key=name path="},
      {"name: ^", "OnValue key=name path="},
      {"kind:^", "OnValue key=kind path="},
      {"a:\n  b: ^\n  c: 1\n", "OnValue key=b path=a"},
      {"a:\n  kind: Dep^", "OnValue key=kind path=a"},
      // A key that is not a scalar has the empty text.
      {"? [a^, b]\n: 1", "OnKey key= path= mapping@0"},
      {"{a: 1, b^: 2}", "OnKey key=b path= mapping@0"},
      {"{a: 1, b: 2^}", "OnValue key=b path="},
      {"{a: 1, b: 2}^", "NoLocation"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(located(row.marked), row.expected) << row.marked;
}

TEST(CursorLocation, SequencesAndNewKeys) {
  struct Row {
    const char* marked;
    const char* expected;
  };
  const Row rows[] = {
      {"- ^a\n- b\n", "InSequenceItem path= sequence@0 item@2"},
      {"- na^", "InSequenceItem path= sequence@0 item@2"},
      {"- ^", "InSequence path= sequence@0"},
      {"- a\n^\n- b\n", "InSequence path= sequence@0"},
      {"list:\n  - a\n  - ^\n", "InSequence path=list sequence@8"},
      {"list: [a, ^b]", "InSequenceItem path=list sequence@6 item@10"},
      {"- a: 1\n  b^: 2\n", "OnKey key=b path=[] mapping@2"},
      // A blank line inside a mapping item belongs to the item.
      {"- a: 1\n  ^\n- c: 3\n", "InSequenceItem path= sequence@0 item@2"},
      // A blank line inside a nested mapping, and a comment line counts as blank.
      {"a:\n  b: 1\n  ^\n  c: 2\nd: 3\n", "NewKeyInMapping path=a mapping@5"},
      {"a:\n  b: 1\n  # note^\n  c: 2\nd: 3\n", "NewKeyInMapping path=a mapping@5"},
      // Blank lines outside every value: the key columns decide.
      {"a:\n  b: 1\n  ^", "NewKeyInMapping path=a mapping@5"},
      {"  a: 1\n^\n  b: 2", "NoLocation"},
      {"  a: 1\n  ^\n  b: 2", "NewKeyInMapping path= mapping@2"},
      {"a: 1\n^\nb: 2", "NewKeyInMapping path= mapping@0"},
      // Below a key with an empty value there is no mapping yet: the enclosing one answers.
      {"a:\n  ^\n", "NewKeyInMapping path= mapping@0"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(located(row.marked), row.expected) << row.marked;
}

TEST(CursorLocation, DocumentMarkersAndSeveralDocuments) {
  struct Row {
    const char* marked;
    const char* expected;
  };
  const Row rows[] = {
      {"--^-\na: 1\n", "NoLocation"},
      {"--- [a, ^b]", "InSequenceItem path= sequence@4 item@8"},
      {"a: 1\n..^.\n", "NoLocation"},
      {"a: 1\n---\nb: ^2\n", "OnValue key=b path="},
      {"a: 1\n---\nb: 2\n^", "NewKeyInMapping path= mapping@9"},
      {"a: 1^\n---\nb: 2\n", "OnValue key=a path="},
  };
  for (const auto& row : rows)
    EXPECT_EQ(located(row.marked), row.expected) << row.marked;
}

} // namespace
