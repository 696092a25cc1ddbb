// The loader through the real event stream (and a few hand-built streams the parser never
// sends): documents and their flags, comment placement, anchors and aliases, spans, errors.
// Trees are compared as a compact outline: `tag:"value"` for scalars (tag short name), `{k: v}`,
// `[a, b]`, `*alias`, with `&anchor`, `lead[...]` and `trail(...)` after the node they belong to.
#include "event_iter/parse_events.hpp"
#include "loader/load_items.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_parser/schema.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace yaml_parser {

[[maybe_unused]] static void PrintTo(const LoadError& error, std::ostream* os) {
  *os << error.display();
}

namespace {

void outline(std::string& out, const Node& node);

void outline_meta(std::string& out, const NodeMeta* meta, const NodeComments* comments) {
  if (meta && meta->anchor)
    out += " &" + *meta->anchor;
  if (!comments)
    return;
  if (!comments->leading.empty()) {
    out += " lead[";
    for (std::size_t i = 0; i < comments->leading.size(); ++i) {
      if (i != 0)
        out += '|';
      out += comments->leading[i];
    }
    out += ']';
  }
  if (!comments->trailing.empty())
    out += " trail(" + comments->trailing + ")";
}

std::string short_tag(const TagView& tag) {
  const std::string_view prefix = "tag:yaml.org,2002:";
  if (!tag)
    return "none";
  const std::string_view text = tag.view();
  if (text.substr(0, prefix.size()) == prefix)
    return std::string(text.substr(prefix.size()));
  return std::string(text);
}

void outline(std::string& out, const Node& node) {
  if (const auto* s = node.get<Node::Scalar>()) {
    out += short_tag(s->tag()) + ":\"" + s->value + "\"";
    outline_meta(out, s->meta(), s->comments());
  } else if (const auto* m = node.get<Node::Mapping>()) {
    out += '{';
    for (std::size_t i = 0; i < m->entries.size(); ++i) {
      if (i != 0)
        out += ", ";
      outline(out, m->entries[i].first);
      out += ": ";
      outline(out, m->entries[i].second);
    }
    out += '}';
    if (m->tag() != schema::kMapTag)
      out += " !" + short_tag(m->tag());
    outline_meta(out, m->meta(), m->comments());
  } else if (const auto* q = node.get<Node::Sequence>()) {
    out += '[';
    for (std::size_t i = 0; i < q->items.size(); ++i) {
      if (i != 0)
        out += ", ";
      outline(out, q->items[i]);
    }
    out += ']';
    if (q->tag() != schema::kSeqTag)
      out += " !" + short_tag(q->tag());
    outline_meta(out, q->meta(), q->comments());
  } else if (const auto* a = node.get<Node::Alias>()) {
    out += "*" + a->name;
    if (const auto* comments = a->leading_comments()) {
      out += " lead[";
      for (std::size_t i = 0; i < comments->size(); ++i) {
        if (i != 0)
          out += '|';
        out += (*comments)[i];
      }
      out += ']';
    }
    if (const auto* comment = a->trailing_comment())
      out += " trail(" + *comment + ")";
  }
}

/// One line per document: its markers, its own comments, then the root's outline.
std::string outline(const LoadResult& result) {
  if (!result)
    return "error: " + result.error().display();
  std::string out;
  for (const Document& doc : *result) {
    out += doc.explicit_start ? "--- " : "";
    for (const auto& c : doc.comments)
      out += "(" + c + ") ";
    outline(out, doc.root);
    out += doc.explicit_end ? " ...\n" : "\n";
  }
  return out;
}

struct Case {
  const char* name;
  const char* text;
  const char* expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(outline(loader::load(c.text)), c.expected) << c.name;
}

TEST(Loader, DocumentsAndMarkers) {
  check({
      {"empty text", "", ""},
      {"blank lines", "\n\n  \n", ""},
      {"comments only", "# a\n\n# b\n", ""},
      {"document end markers only", "...\n...\n", ""},
      {"marker alone", "---\n", "--- null:\"\"\n"},
      {"marker and end", "---\n...\n", "--- null:\"\" ...\n"},
      {"bare scalar", "x\n", "str:\"x\"\n"},
      {"two documents", "a: 1\n---\nb\n...\n", "{str:\"a\": int:\"1\"}\n--- str:\"b\" ...\n"},
      {"comment before end keeps explicit_end false", "--- x\n# c\n...\n", "--- str:\"x\"\n"},
      {"comments right after --- belong to the document", "---\n# one\n# two\na: 1\n",
       "--- (# one) (# two) {str:\"a\": int:\"1\"}\n"},
      {"comment after a scalar root is dropped", "x # c\n", "str:\"x\"\n"},
      {"a line of only a byte-order mark is blank", "\xEF\xBB\xBF\n--- x", "--- str:\"x\"\n"},
      {"a byte-order mark alone", "\xEF\xBB\xBF", ""},
      {"comments between documents are dropped", "a\n...\n# between\n---\nb\n",
       "str:\"a\" ...\n--- str:\"b\"\n"},
  });
}

// The list of a load's documents grows to the count projected from the text read so far. Each
// row makes that projection err: short documents first (it errs high), long ones first (it errs
// low, so the list grows again), or documents of one size (the common case). Every document
// still comes out once, in order, with its own value, also past the point where the list's
// pages are brought in ahead of it.
TEST(Loader, ManyDocumentsOfUnevenSizes) {
  struct Row {
    const char* name;
    std::size_t short_first;  ///< documents of one key at the start
    std::size_t long_between; ///< documents of a long list of keys after them
    std::size_t short_last;   ///< documents of one key at the end
  };
  const Row rows[] = {
      {"one size", 3000, 0, 0},
      {"short documents first", 2000, 40, 0},
      {"long documents first", 0, 40, 4000},
      {"long between short", 500, 20, 3000},
  };
  for (const Row& row : rows) {
    std::string text;
    std::vector<std::string> expected;
    const auto add = [&](std::size_t keys) {
      const std::string name = "d" + std::to_string(expected.size());
      text += "---\n";
      for (std::size_t k = 0; k < keys; ++k)
        text += name + "k" + std::to_string(k) + ": " + std::to_string(k) + "\n";
      expected.push_back(name + "k0");
    };
    for (std::size_t i = 0; i < row.short_first; ++i)
      add(1);
    for (std::size_t i = 0; i < row.long_between; ++i)
      add(400);
    for (std::size_t i = 0; i < row.short_last; ++i)
      add(1);
    auto loaded = loader::load(text);
    ASSERT_TRUE(loaded) << row.name;
    ASSERT_EQ(loaded->size(), expected.size()) << row.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto* root = (*loaded)[i].root.get<Node::Mapping>();
      ASSERT_NE(root, nullptr) << row.name << " document " << i;
      ASSERT_FALSE(root->entries.empty()) << row.name << " document " << i;
      const auto* key = root->entries.front().first.get<Node::Scalar>();
      ASSERT_NE(key, nullptr) << row.name << " document " << i;
      EXPECT_EQ(key->value.view(), expected[i]) << row.name << " document " << i;
    }
  }
}

// Documents of one size, then a few shorter ones: the projection made after the first few
// documents holds them all, so the list takes its room once. A projection that left out the
// document being added erred low by one document in nine, which ate its margin: such a text
// had every document moved to a list twice the size near its end (onto fresh pages, a fault
// for each).
TEST(Loader, DocumentsOfOneSizeTakeTheirRoomOnce) {
  for (std::size_t count : {100, 3000, 20000}) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
      text += "---\nkind: Service\nreplicas: 3\n";
    const std::size_t shorter = count / 32;
    for (std::size_t i = 0; i < shorter; ++i)
      text += "---\na: b\n";
    auto loaded = loader::load(text);
    ASSERT_TRUE(loaded) << count;
    ASSERT_EQ(loaded->size(), count + shorter);
    EXPECT_LT(loaded->capacity(), (count + shorter) * 3 / 2) << count;
  }
}

// The text ends right after a block scalar's last content: no line break to keep.
// Collections long enough that the children waiting for their list outgrow the heap's room and
// then a mapped room twice (past 8192 and 65536 nodes), once while an inner collection is open
// above thousands of its parent's entries: every child keeps its place and value when the
// waiting nodes move.
TEST(Loader, LongCollectionsKeepEveryChild) {
  struct Row {
    const char* name;
    std::size_t outer; ///< entries of the root mapping (0: the root is the long sequence)
    std::size_t inner; ///< items of the sequence under the last key (or of the root)
  };
  const Row rows[] = {
      {"a root sequence", 0, 140000},
      {"a root mapping", 70000, 1},
      {"a long sequence under the last of many keys", 40000, 100000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text;
    const std::string indent = row.outer == 0 ? "" : "  ";
    for (std::size_t k = 0; k + 1 < row.outer; ++k)
      text += "k" + std::to_string(k) + ": " + std::to_string(k) + "\n";
    if (row.outer != 0)
      text += "last:\n";
    for (std::size_t i = 0; i < row.inner; ++i)
      text += indent + "- i" + std::to_string(i) + "\n";
    auto loaded = loader::load(text);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const Node* items_node = &(*loaded)[0].root;
    if (row.outer != 0) {
      const auto* root = items_node->get<Node::Mapping>();
      ASSERT_NE(root, nullptr);
      ASSERT_EQ(root->entries.size(), row.outer);
      for (std::size_t k = 0; k + 1 < row.outer; ++k) {
        const auto* key = root->entries[k].first.get<Node::Scalar>();
        const auto* value = root->entries[k].second.get<Node::Scalar>();
        ASSERT_TRUE(key != nullptr && value != nullptr) << k;
        ASSERT_EQ(key->value.view(), "k" + std::to_string(k));
        ASSERT_EQ(value->value.view(), std::to_string(k));
      }
      items_node = &root->entries.back().second;
    }
    const auto* items = items_node->get<Node::Sequence>();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->items.size(), row.inner);
    for (std::size_t i = 0; i < row.inner; ++i) {
      const auto* item = items->items[i].get<Node::Scalar>();
      ASSERT_NE(item, nullptr) << i;
      ASSERT_EQ(item->value.view(), "i" + std::to_string(i));
    }
  }
}

TEST(Loader, BlockScalarEndsTheText) {
  check({
      {"literal, clip", "a: |\n  x", "{str:\"a\": str:\"x\"}\n"},
      {"folded, keep", "a: >+\n  x\n  y", "{str:\"a\": str:\"x y\"}\n"},
      {"in a sequence, CR LF", "- |\r\n  x\r\n  y", "[str:\"x\ny\"]\n"},
      {"with a break, clip keeps it", "a: |\n  x\n", "{str:\"a\": str:\"x\n\"}\n"},
  });
}

// An empty document's null stands right after its "---", on the marker's line: at the text's
// start it would lie inside the first document, and whatever finds the document holding a line
// by its root (on-type formatting, the outline) took the first document's lines for its own.
TEST(Loader, EmptyDocumentRootSpan) {
  struct Row {
    const char* text;
    std::uint32_t at; // the empty root's (zero-width) offset in the last document
  } rows[] = {
      {"a\n---\n", 5},      {"a\n---", 5}, {"a: 1\n--- # c\n", 8},
      {"a\n---\n...\n", 5}, {"---\n", 3},  {"  ? >\n    a\n\n---", 16},
  };
  for (const auto& row : rows) {
    auto result = loader::load(row.text);
    ASSERT_TRUE(result.has_value()) << row.text;
    const auto& root = result->back().root;
    EXPECT_EQ(debug_text(root),
              "Scalar { value: \"\", style: Plain, tag: Some(\"tag:yaml.org,2002:null\"), "
              "loc: Span { start: " +
                  std::to_string(row.at) + ", end: " + std::to_string(row.at) + " }, meta: None }")
        << row.text;
  }
}

TEST(Loader, CommentPlacement) {
  check({
      {"trailing comment of a value, leading of the next key", "a: 1 # one\n# two\nb: 2\n",
       "{str:\"a\": int:\"1\" trail(# one), str:\"b\" lead[# two]: int:\"2\"}\n"},
      {"sequence items", "- a # t\n# x\n# y\n- *r\n", "[str:\"a\" trail(# t), *r lead[# x|# y]]\n"},
      {"comments before an implicit document start are attached to nothing", "# first\n- a\n",
       "[str:\"a\"]\n"},
      {"literal block scalar gets no trailing comment", "a: |\n  text\n# after\nb: 1\n",
       "{str:\"a\": str:\"text\n\", str:\"b\" lead[# after]: int:\"1\"}\n"},
      {"multi-line quoted value: own-line comment below goes to the next key",
       "a: \"x\n  y\"\n# about b\nb: 1\n",
       "{str:\"a\": str:\"x y\", str:\"b\" lead[# about b]: int:\"1\"}\n"},
      {"multi-line plain value: same", "a: x\n  y\n# about b\nb: 1\n",
       "{str:\"a\": str:\"x y\", str:\"b\" lead[# about b]: int:\"1\"}\n"},
      {"multi-line quoted value with a comment on its last line", "a: \"x\n  y\" # t\nb: 1\n",
       "{str:\"a\": str:\"x y\" trail(# t), str:\"b\": int:\"1\"}\n"},
      {"comment after the last entry of a nested mapping leads the next outer key",
       "a:\n  b: 1\n  # inner end\nc: 2\n",
       "{str:\"a\": {str:\"b\": int:\"1\"}, str:\"c\" lead[# inner end]: int:\"2\"}\n"},
      {"comment between key and value leads the next key", "a: # after key\n  b: 1\n",
       "{str:\"a\": {str:\"b\" lead[# after key]: int:\"1\"}}\n"},
      {"the root gets no comments, a key no trailing comment", "# top\nk: v # t\n# below\n",
       "{str:\"k\": str:\"v\" trail(# t)}\n"},
      {"comment after a flow value on its line", "a: [1, 2] # t\nb: {x: y} # u\n",
       "{str:\"a\": [int:\"1\", int:\"2\"] trail(# t), str:\"b\": {str:\"x\": str:\"y\"} trail(# "
       "u)}\n"},
  });
}

// A loaded comment is the document's source bytes, "#" included, not a copy: a comment-heavy text
// costs no allocation per comment. A copy of a commented node owns its comments and outlives the
// tree and its arena.
TEST(Loader, CommentsReferToTheSourceAndCopiesOwnThem) {
  const std::string text =
      "first: 1\n# a comment longer than a short text\nkey: value # and one after it\n";
  std::optional<Node> copy;
  {
    auto result = loader::load(text);
    ASSERT_TRUE(result.has_value());
    const auto& entry = (*result)[0].root.get<Node::Mapping>()->entries[1];
    const NodeComments* key = entry.first.comments();
    const NodeComments* value = entry.second.comments();
    ASSERT_TRUE(key && value);
    ASSERT_EQ(key->leading.size(), 1u);
    EXPECT_EQ(key->leading[0], "# a comment longer than a short text");
    // The document's source (the loader's copy of the text).
    const std::string_view source = (*result)[0].line_index().source();
    EXPECT_EQ(key->leading[0].data(), source.data() + text.find("# a"));
    EXPECT_EQ(value->trailing, "# and one after it");
    EXPECT_EQ(value->trailing.data(), source.data() + text.find("# and"));
    copy = (*result)[0].root;
  }
  const auto& entry = copy->get<Node::Mapping>()->entries[1];
  EXPECT_EQ(entry.first.comments()->leading[0], "# a comment longer than a short text");
  EXPECT_EQ(entry.second.comments()->trailing, "# and one after it");
}

TEST(Loader, PropertiesAnchorsAliases) {
  check({
      {"anchors and aliases stay as written", "a: &x 1\nb: *x\nc: *undefined\n",
       "{str:\"a\": int:\"1\" &x, str:\"b\": *x, str:\"c\": *undefined}\n"},
      {"tags", "a: !!str 1\nb: !local 2\nc: ! 3\nd: !!int text\ne: !!seq []\n",
       "{str:\"a\": str:\"1\", str:\"b\": !local:\"2\", str:\"c\": str:\"3\", str:\"d\": "
       "int:\"text\", str:\"e\": []}\n"},
      // A verbatim tag is its text as written: no handle is looked up, no "%" decoded, in
      // block and in flow context, whatever %TAG says.
      {"verbatim tags stay as written",
       "%TAG ! tag:e.com,1:\n---\na: !<!a!b> 1\nb: [!<!x%41> 2]\nc: !<!!y> 3\n",
       "--- {str:\"a\": !a!b:\"1\", str:\"b\": [!x%41:\"2\"], str:\"c\": !!y:\"3\"}\n"},
      // It ends at its '>': an indicator may follow directly, for an empty node.
      {"verbatim tags before indicators", "!<k>: [!<x>, {!<y>: 1}]\nb: !<z>\n",
       "{k:\"\": [x:\"\", {y:\"\": int:\"1\"}], str:\"b\": z:\"\"}\n"},
      // Properties on the lines above a block mapping belong to it, also when its first key is
      // an alias; an alias never takes a tag.
      {"tagged mapping whose first key is an alias", "!m\n&n\n*a : x\nb: y\n",
       "{*a: str:\"x\", str:\"b\": str:\"y\"} !!m &n\n"},
      {"tagged mapping in an entry, alias key", "- !m\n  *a : x\n", "[{*a: str:\"x\"} !!m]\n"},
      {"tag before an alias value", "!t\n*a\n",
       "error: parse error at Pos { byte_offset: 3, line: 2, column: 0 }: alias node cannot have a "
       "tag property"},
      {"tag beside an alias key", "!t *a : x\n",
       "error: parse error at Pos { byte_offset: 3, line: 1, column: 3 }: alias node cannot have a "
       "tag property"},
      {"anchored collections", "&m {a: &s [1]}\n", "{str:\"a\": [int:\"1\"] &s} &m\n"},
      {"core schema values", "[007, 0o17, 0x1F, +0x1, .nan, +.nan, yes, True, ~, '1']\n",
       "[str:\"007\", int:\"0o17\", int:\"0x1F\", str:\"+0x1\", float:\".nan\", str:\"+.nan\", "
       "str:\"yes\", bool:\"True\", null:\"~\", str:\"1\"]\n"},
      {"duplicate keys stay, in order", "a: 1\na: 2\n",
       "{str:\"a\": int:\"1\", str:\"a\": int:\"2\"}\n"},
  });
  auto result = loader::load("k: &anchor !t v\n");
  ASSERT_TRUE(result.has_value());
  const auto& value = (*result)[0].root.get<Node::Mapping>()->entries[0].second;
  EXPECT_EQ(debug_text(value),
            "Scalar { value: \"v\", style: Plain, tag: Some(\"!t\"), loc: Span { start: 14, end: "
            "15 }, meta: Some(NodeMeta { anchor: Some(\"anchor\"), anchor_loc: Some(Span { start: "
            "3, end: 10 }), tag_loc: Some(Span { start: 11, end: 13 }), leading_comments: None, "
            "trailing_comment: None }) }");
}

// With aliases expanded, an alias is a copy of the node of the nearest anchor of its name before
// it: a name anchored again stands for the new node from there on, and anchors end with their
// document.
TEST(Loader, AnExpandedAliasCopiesTheNearestAnchorBeforeIt) {
  Loader expanding;
  expanding.expand_aliases = true;
  const Case cases[] = {
      {"a name anchored again", "a: &x 1\nb: *x\nc: &x 2\nd: *x\n",
       "{str:\"a\": int:\"1\" &x, str:\"b\": int:\"1\" &x, str:\"c\": int:\"2\" &x, "
       "str:\"d\": int:\"2\" &x}\n"},
      {"anchored again inside a collection", "- &x a\n- [&x b, *x]\n- *x\n",
       "[str:\"a\" &x, [str:\"b\" &x, str:\"b\" &x], str:\"b\" &x]\n"},
      {"a later document's own anchor", "a: &x 1\n---\nb: &x 2\nc: *x\n",
       "{str:\"a\": int:\"1\" &x}\n--- {str:\"b\": int:\"2\" &x, str:\"c\": int:\"2\" &x}\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outline(expanding.load(c.text)), c.expected) << c.name;
}

TEST(Loader, Spans) {
  auto result = loader::load("a: [b, c]\nd:\n  - e\n");
  ASSERT_TRUE(result.has_value());
  const Node& root = (*result)[0].root;
  EXPECT_EQ(root.loc().start, 0u);
  const auto& entries = root.get<Node::Mapping>()->entries;
  EXPECT_EQ(entries[0].second.loc().start, 3u);
  // Flow collections end where their closing bracket's zero-width end event stands.
  EXPECT_EQ(entries[0].second.loc().end, 8u);
  EXPECT_EQ(entries[1].second.loc().start, 15u);
}

TEST(Loader, ErrorsFailTheWholeLoad) {
  auto result = loader::load("a: 1\n---\n[unclosed\n");
  ASSERT_FALSE(result.has_value());
  const auto* parse = result.error().get<LoadError::Parse>();
  ASSERT_NE(parse, nullptr);
  // The parser's error, unchanged, and the display text around its position.
  EventIter iter = parse_events("a: 1\n---\n[unclosed\n");
  std::optional<Error> first_error;
  while (auto item = iter.next()) {
    if (auto* e = std::get_if<Error>(&*item)) {
      first_error = *e;
      break;
    }
  }
  ASSERT_TRUE(first_error.has_value());
  EXPECT_EQ(parse->error, *first_error);
  EXPECT_EQ(result.error().display(),
            "parse error at " + debug_text(first_error->pos) + ": " + first_error->message);
}

// ---- Hand-built streams: what the loader does with orders the parser never sends ----

EventResult ev(Event::Kind kind, Span span = {}) { return EventItem{Event{std::move(kind)}, span}; }
EventResult scalar_ev(std::string_view value, Span span) {
  return ev(Event::Scalar{MaybeOwnedText::of_view(value), nullptr, ScalarStyle::Plain}, span);
}

TEST(LoaderHandBuilt, UnusualOrdersNeitherHangNorLoseDocuments) {
  const std::string text = "0123456789";
  struct HandCase {
    const char* name;
    std::vector<EventResult> (*items)();
    const char* expected;
  };
  const HandCase cases[] = {
      {"no stream end at all",
       [] {
         std::vector<EventResult> v;
         v.push_back(ev(Event::StreamStart{}));
         v.push_back(ev(Event::DocumentStart{}));
         v.push_back(ev(Event::SequenceStart{nullptr, CollectionStyle::Block}, {0, 1}));
         v.push_back(scalar_ev("a", {1, 2}));
         return v;
       },
       "[str:\"a\"]\n"},
      {"a mapping meeting a sequence end",
       [] {
         std::vector<EventResult> v;
         v.push_back(ev(Event::StreamStart{}));
         v.push_back(ev(Event::DocumentStart{}));
         v.push_back(ev(Event::MappingStart{nullptr, CollectionStyle::Block}, {0, 1}));
         v.push_back(scalar_ev("k", {1, 2}));
         v.push_back(ev(Event::SequenceEnd{}, {3, 3}));
         v.push_back(ev(Event::StreamEnd{}, {9, 9}));
         return v;
       },
       "{str:\"k\": none:\"\"}\n"}, // the placeholder is not resolved
      {"a document start inside a collection starts a new document",
       [] {
         std::vector<EventResult> v;
         v.push_back(ev(Event::StreamStart{}));
         v.push_back(ev(Event::DocumentStart{}));
         v.push_back(ev(Event::SequenceStart{nullptr, CollectionStyle::Flow}, {0, 1}));
         v.push_back(ev(Event::DocumentStart{{}, true, std::nullopt}, {2, 5}));
         v.push_back(scalar_ev("b", {6, 7}));
         v.push_back(ev(Event::StreamEnd{}, {9, 9}));
         return v;
       },
       "[]\n--- str:\"b\"\n"},
      {"an error after a complete document",
       [] {
         std::vector<EventResult> v;
         v.push_back(ev(Event::StreamStart{}));
         v.push_back(ev(Event::DocumentStart{}));
         v.push_back(scalar_ev("a", {0, 1}));
         v.push_back(ev(Event::DocumentEnd{true}, {2, 5}));
         v.push_back(Error{"boom", Pos{6, 1, 6}, ErrorKind::Syntax});
         return v;
       },
       "error: parse error at Pos { byte_offset: 6, line: 1, column: 6 }: boom"},
      {"an error as the first item",
       [] {
         std::vector<EventResult> v;
         v.push_back(Error{"bad input", Pos{0, 1, 0}, ErrorKind::InvalidCharacter});
         return v;
       },
       "error: parse error at Pos { byte_offset: 0, line: 1, column: 0 }: bad input"},
  };
  for (const HandCase& c : cases) {
    EXPECT_EQ(outline(load_items(Loader{}, text, c.items())), c.expected) << c.name;
  }
}

} // namespace
} // namespace yaml_parser
