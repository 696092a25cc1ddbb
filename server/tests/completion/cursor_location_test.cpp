// Where the cursor stands: each case of the location with its key, key path and nodes, on
// annotated texts ("^" marks the cursor).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      // An empty text, or one of comments only: the first key of a root mapping.
      {"^", "NewKeyInMapping path="},
      {"# only a comment\n^", "NewKeyInMapping path="},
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
      // Below a key with an empty value there is no mapping yet: its place answers.
      {"a:\n  ^\n", "NewKeyInMapping path=a"},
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

// On a line blank up to the cursor the column picks the place. `at_columns(text, n)` puts the
// cursor at columns 0 to n - 1 of the line marked "^" (that many spaces before it) and names
// each answer by texts instead of offsets, which move with the spaces:
// "<case>[ key=<k>] path=<a.b>[ mapping=<its first key>|none][ item=<its first key or value>]".
std::vector<std::string> at_columns(std::string_view marked, std::size_t columns) {
  const auto first_key = [](const Node::Mapping& m) {
    const auto* s = m.entries.empty() ? nullptr : m.entries.begin()->first.get<Node::Scalar>();
    return s != nullptr ? std::string(s->value.view()) : std::string("?");
  };
  std::vector<std::string> out;
  const auto at = marked.find('^');
  for (std::size_t column = 0; column < columns; ++column) {
    std::string text(marked.substr(0, at));
    text.append(column, ' ');
    const auto offset = static_cast<std::uint32_t>(text.size());
    text += marked.substr(at + 1);
    auto snapshot = document_store::Snapshot::build("file:///t.yaml", 1, std::move(text));
    const auto location = completion::cursor_location::locate_cursor(
        snapshot->documents(), snapshot->line_index(), offset);
    static const char* const names[] = {"OnKey",          "OnValue",    "NewKeyInMapping",
                                        "InSequenceItem", "InSequence", "NoLocation"};
    using Kind = CursorLocation::Kind;
    std::string line = names[static_cast<int>(location.kind)];
    if (location.kind == Kind::OnKey || location.kind == Kind::OnValue)
      line += " key=" + std::string(location.key);
    if (location.kind != Kind::NoLocation) {
      line += " path=";
      for (std::size_t i = 0; i < location.path.size(); ++i)
        line += (i ? "." : "") + std::string(location.path[i]);
    }
    if (location.mapping != nullptr)
      line += " mapping=" + first_key(*location.mapping);
    else if (location.kind == Kind::NewKeyInMapping)
      line += " mapping=none";
    if (location.item != nullptr) {
      if (const auto* m = location.item->get<Node::Mapping>())
        line += " item=" + first_key(*m);
      else if (const auto* v = location.item->get<Node::Scalar>())
        line += " item=" + std::string(v->value.view());
    }
    out.push_back(std::move(line));
  }
  return out;
}

TEST(CursorLocation, BlankLinesByColumn) {
  struct Row {
    const char* marked;
    std::vector<std::string> expected; // one per column from 0
  };
  const std::string root = "NewKeyInMapping path= mapping=on";
  const Row rows[] = {
      // Under a key whose value is empty: right of the key, that value's place.
      {"on:\n^\nname: x\n",
       {root, "NewKeyInMapping path=on mapping=none", "NewKeyInMapping path=on mapping=none",
        "NewKeyInMapping path=on mapping=none"}},
      // The same at the end of the text.
      {"on:\n^", {root, "NewKeyInMapping path=on mapping=none"}},
      // Under a key whose mapping starts further down: that mapping, at any column right of the
      // key.
      {"on:\n^\n  push: {}\nname: x\n",
       {root, "NewKeyInMapping path=on mapping=push", "NewKeyInMapping path=on mapping=push",
        "NewKeyInMapping path=on mapping=push"}},
      // A sequence that starts further down, at the key's own column or deeper.
      {"steps:\n^\n- run: x\n", {"NewKeyInMapping path= mapping=steps", "InSequence path=steps"}},
      // After nested mappings: the innermost whose keys stand at the column, or the nearest
      // left of it; never a mapping whose keys stand right of the cursor.
      {"on:\n  push:\n    branches: [main]\n^\nname: x\n",
       {root, root, "NewKeyInMapping path=on mapping=push", "NewKeyInMapping path=on mapping=push",
        "NewKeyInMapping path=on.push mapping=branches",
        "NewKeyInMapping path=on.push mapping=branches"}},
      {"on:\n  push: {}\n^\nname: x\n",
       {root, root, "NewKeyInMapping path=on mapping=push",
        "NewKeyInMapping path=on mapping=push"}},
      // After a sequence of mappings, at the end of the text: the root, the sequence at its
      // dashes, the item from right of its dash on.
      {"steps:\n  - run: x\n    with: y\n\n^",
       {"NewKeyInMapping path= mapping=steps", "NewKeyInMapping path= mapping=steps",
        "InSequence path=steps", "InSequenceItem path=steps item=run",
        "InSequenceItem path=steps item=run", "InSequenceItem path=steps item=run"}},
      // In sequence items, with a mapping inside the last one.
      {"- name: a\n  env:\n    A: 1\n^\n- name: b\n",
       {"InSequence path=", "InSequenceItem path= item=name", "InSequenceItem path= item=name",
        "InSequenceItem path= item=name", "NewKeyInMapping path=[].env mapping=A",
        "NewKeyInMapping path=[].env mapping=A"}},
      // A sequence at its key's column: the key's mapping there, the item right of it.
      {"a:\n- b: 1\n^",
       {"NewKeyInMapping path= mapping=a", "InSequenceItem path=a item=b",
        "InSequenceItem path=a item=b"}},
      // An empty item above: the sequence (it has no mapping to add to).
      {"- a: 1\n-\n^", {"InSequence path=", "InSequence path=", "InSequence path="}},
      // A block scalar's blank line belongs to it from its content's column on.
      {"run: |\n  echo\n^\nnext: 1\n",
       {"NewKeyInMapping path= mapping=run", "NewKeyInMapping path= mapping=run",
        "OnValue key=run path=", "OnValue key=run path="}},
      // A root mapping indented by two: left of its keys there is nothing.
      {"  a: 1\n^\n  b: 2\n",
       {"NoLocation", "NoLocation", "NewKeyInMapping path= mapping=a",
        "NewKeyInMapping path= mapping=a"}},
      // Several documents: the one whose lines hold the cursor; below a last empty one, a new
      // root mapping.
      {"a:\n  b: 1\n---\nc:\n^",
       {"NewKeyInMapping path= mapping=c", "NewKeyInMapping path=c mapping=none"}},
      {"a: 1\n---\n^",
       {"NewKeyInMapping path= mapping=none", "NewKeyInMapping path= mapping=none"}},
      {"---\n^", {"NewKeyInMapping path= mapping=none"}},
      {"# yaml-language-server: $schema=x.json\n^", {"NewKeyInMapping path= mapping=none"}},
      // Properties alone on a line below belong to a node that starts after them: a key typed
      // at or right of their column would come before them, and the text would no longer load
      // (the fuzzer found the sequence case). Left of their column, the new key's value takes
      // them.
      {"a:\n^\n  &x\nb: c\n",
       {"NewKeyInMapping path= mapping=a", "NewKeyInMapping path=a mapping=none", "NoLocation",
        "NoLocation"}},
      {"a:\n^\n\n  # c\n  !t # d\n  k: v\n",
       {"NewKeyInMapping path= mapping=a", "NewKeyInMapping path=a mapping=k", "NoLocation",
        "NoLocation"}},
      {"-\n^\n &x\n", {"InSequence path=", "NoLocation", "NoLocation"}},
      // Entries stand where their "?" or their key's properties do, not where the key's text
      // starts; right of a "?" key whose ":" has not come, the line is still the key's.
      {"? a\n^", {"NewKeyInMapping path= mapping=a", "NoLocation", "NoLocation", "NoLocation"}},
      {"- ? a\n^",
       {"InSequence path=", "InSequenceItem path= item=a", "InSequenceItem path= item=a",
        "InSequence path=", "InSequence path="}},
      {"x:\n  ? a\n  : b\n^",
       {"NewKeyInMapping path= mapping=x", "NewKeyInMapping path= mapping=x",
        "NewKeyInMapping path=x mapping=a", "NewKeyInMapping path=x mapping=a"}},
      {"? a\n: b\n^", {"NewKeyInMapping path= mapping=a", "NewKeyInMapping path= mapping=a"}},
      // The same while the ":" below has a value: a sequence there was taken for the place of
      // a new item, and the key written as that item ended the "?" key's content too early.
      {"? a\n^\n:\n- b\n", {"NewKeyInMapping path= mapping=a", "NoLocation", "NoLocation"}},
      {"&x k: v\n^", {"NewKeyInMapping path= mapping=k", "NewKeyInMapping path= mapping=k"}},
      // An item whose node starts below the cursor, after a comment: that item, not the one
      // before it (whose keys stood right of the cursor, and a key there would have ended the
      // later item's node before it began).
      {"- a: 1\n-   b: 2\n- # c\n^\n  d: 3\n",
       {"InSequence path=", "InSequenceItem path= item=d", "InSequenceItem path= item=d",
        "InSequenceItem path= item=d", "InSequenceItem path= item=d",
        "InSequenceItem path= item=d"}},
      // A byte order mark takes no column: the dash after it stands in column 0.
      {"\xEF\xBB\xBF- a: 1\n^",
       {"InSequence path=", "InSequenceItem path= item=a", "InSequenceItem path= item=a"}},
      {"\xEF\xBB\xBF-\n a: []\n^", {"InSequence path=", "InSequenceItem path= item=a"}},
      // Properties with content after them on their line are the next node's own.
      {"a:\n^\n  &x k: v\n",
       {"NewKeyInMapping path= mapping=a", "NewKeyInMapping path=a mapping=k",
        "NewKeyInMapping path=a mapping=k"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(at_columns(row.marked, row.expected.size()), row.expected) << row.marked;
}

TEST(CursorLocation, LinesWithTextKeepTheirPlace) {
  struct Row {
    const char* marked;
    const char* expected;
  };
  const Row rows[] = {
      // The cursor before a key: on that key, whatever the line above.
      {"on:\n  push: {}\n\n^name: x", "OnKey key=name path= mapping@0"},
      // A comment after the cursor leaves the line blank; text before the cursor does not.
      {"on:\n  ^# note\nname: x\n", "NewKeyInMapping path=on"},
      {"on:\n  push: {}\n  # note^\nname: x\n", "NewKeyInMapping path=on mapping@6"},
      // A blank line inside a flow collection or a quoted scalar broken over lines.
      {"a: [x,\n  ^\n  y]\n", "InSequence path=a sequence@3"},
      {"a: \"x\n  ^\n  y\"\n", "OnValue key=a path="},
      // Spaces after the cursor on an otherwise empty line.
      {"on:\n  push: {}\n^  \nname: x\n", "NewKeyInMapping path= mapping@0"},
      // A text that does not load: nothing, even on a blank line.
      {"a: [\n^\n", "NoLocation"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(located(row.marked), row.expected) << row.marked;
}

} // namespace
