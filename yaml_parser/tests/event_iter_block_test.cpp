// Block mappings and sequences: what the key and "- " line steps queue (events, spans, order),
// how they change the iterator record and the lexer position, every refusal with its message,
// position and kind, the limits, and the same behaviour end to end through `parse_events`.
#include "event_iter/parse_events.hpp"
#include "event_iter/state.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using namespace yaml_parser;

namespace {

// One token per event: "+MAP", "-SEQ", "=VAL :a" ('a "a |a >a for other styles, with " &x" and
// " <tag>" before the value), "=ALI *a", "#text" for a comment; with spans "@start.end".
std::string token(const Event& event) {
  std::string out;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        const auto meta = [&](const EventMeta* m) {
          if (m && m->anchor)
            out += " &" + std::string(*m->anchor);
          if (m && m->tag)
            out += " <" + std::string(m->tag->view()) + ">";
        };
        if constexpr (std::is_same_v<T, Event::StreamStart>)
          out += "+STR";
        if constexpr (std::is_same_v<T, Event::StreamEnd>)
          out += "-STR";
        if constexpr (std::is_same_v<T, Event::Comment>)
          out += "#" + std::string(e.text);
        if constexpr (std::is_same_v<T, Event::Alias>)
          out += "=ALI *" + std::string(e.name);
        if constexpr (std::is_same_v<T, Event::DocumentStart>)
          out += e.is_explicit ? "+DOC---" : "+DOC";
        if constexpr (std::is_same_v<T, Event::DocumentEnd>)
          out += e.is_explicit ? "-DOC..." : "-DOC";
        if constexpr (std::is_same_v<T, Event::SequenceStart>) {
          out += "+SEQ";
          meta(e.meta.get());
        }
        if constexpr (std::is_same_v<T, Event::SequenceEnd>)
          out += "-SEQ";
        if constexpr (std::is_same_v<T, Event::MappingStart>) {
          out += "+MAP";
          meta(e.meta.get());
        }
        if constexpr (std::is_same_v<T, Event::MappingEnd>)
          out += "-MAP";
        if constexpr (std::is_same_v<T, Event::Scalar>) {
          out += "=VAL";
          meta(e.meta.get());
          static constexpr char styles[] = {':', '\'', '"', '|', '>'};
          out += ' ';
          out += styles[e.style.kind];
          out += e.value.view();
        }
      },
      event.kind);
  return out;
}

template <class Queue> std::string join(const Queue& queue, bool spans) {
  std::string out;
  for (const auto& [event, span] : queue) {
    if (!out.empty())
      out += " | ";
    out += token(event);
    if (spans)
      out += "@" + std::to_string(span.start) + "." + std::to_string(span.end);
  }
  return out;
}

std::string describe(const Error& error) {
  std::string out = error.message + " @" + std::to_string(error.pos.byte_offset) + "/" +
                    std::to_string(error.pos.line) + "/" + std::to_string(error.pos.column);
  if (error.kind == ErrorKind::InvalidCharacter)
    out += " (invalid character)";
  return out;
}

// The whole stream of `text`: the events inside its documents (stream events and implicit
// document markers left out), joined by " | ", and the error that ended it ("" for none). Events
// queued before the error come out after it; they are listed with the others.
struct Streamed {
  std::string events;
  std::string error;
};

Streamed stream(std::string_view text, bool spans = false) {
  EventIter it = parse_events(text);
  std::deque<EventItem> items;
  Streamed out;
  for (int guard = 0; guard < 100000; ++guard) {
    auto item = it.next();
    if (!item)
      break;
    if (auto* error = std::get_if<Error>(&*item)) {
      EXPECT_EQ(out.error, "") << "a second error";
      out.error = describe(*error);
      continue;
    }
    auto& pair = std::get<EventItem>(*item);
    const Event& e = pair.first;
    if (e.is<Event::StreamStart>() || e.is<Event::StreamEnd>())
      continue;
    if (const auto* d = e.get<Event::DocumentStart>(); d && !d->is_explicit)
      continue;
    if (const auto* d = e.get<Event::DocumentEnd>(); d && !d->is_explicit)
      continue;
    items.push_back(std::move(pair));
  }
  out.events = join(items, spans);
  return out;
}

struct Case {
  std::string text;
  std::string events;
  std::string error = {};
};

void check(const std::vector<Case>& cases, bool spans = false) {
  for (const auto& c : cases) {
    const Streamed got = stream(c.text, spans);
    EXPECT_EQ(got.events, c.events) << ::testing::PrintToString(c.text);
    EXPECT_EQ(got.error, c.error) << ::testing::PrintToString(c.text);
  }
}

// An iterator inside a document over `text`, as the step function leaves it before a handler.
EventIter in_document(std::string_view text) {
  EventIter it(text);
  it.state = IterState::InDocument;
  return it;
}

CollectionEntry mapping(std::size_t indent, std::uint8_t phase = 0, std::uint8_t has_entry = 0) {
  return CollectionEntry{CollectionKind::Mapping, phase, has_entry, indent};
}

CollectionEntry sequence(std::size_t indent, std::uint8_t phase = 0) {
  return CollectionEntry{CollectionKind::Sequence, phase, 0, indent};
}

bool same(const CollectionEntry& a, const CollectionEntry& b) {
  return a.kind == b.kind && a.phase == b.phase && a.has_entry == b.has_entry &&
         a.indent == b.indent;
}

// ---------------------------------------------------------------------------------------------
// The handlers, one call at a time.

TEST(BlockHandlers, MappingLineOpensThenTakesTheKey) {
  const std::string text = "a: 'b'\n";
  EventIter it = in_document(text);
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  EXPECT_EQ(join(it.queue, true), "+MAP@0.0");
  ASSERT_EQ(it.stack.size(), 1u);
  EXPECT_TRUE(same(it.stack[0], mapping(0)));
  EXPECT_EQ(it.lexer.current_pos, (Pos{0, 1, 0})); // the line is read again
  it.queue.clear();

  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  EXPECT_EQ(join(it.queue, true), "=VAL :a@0.1");
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));
  EXPECT_EQ(it.lexer.current_pos, (Pos{7, 2, 0}));
  const Line* rest = it.lexer.buf.peek_next();
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->content, "'b'");
  EXPECT_EQ(rest->pos, (Pos{3, 1, 3}));
  EXPECT_EQ(rest->offset, 3u);
  EXPECT_EQ(rest->indent, 3u);
  EXPECT_EQ(rest->break_kind, BreakKind::Lf);
}

TEST(BlockHandlers, OneLinePlainValueIsTakenWithItsKey) {
  // A plain value that ends on the key's line is queued at once, not read again as a line.
  const std::string text = "k: v w \nx: y\n";
  EventIter it = in_document(text);
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  it.queue.clear();
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  EXPECT_EQ(join(it.queue, true), "=VAL :k@0.1 | =VAL :v w@3.6");
  EXPECT_TRUE(same(it.stack[0], mapping(0, 0, 1)));
  EXPECT_EQ(it.lexer.current_pos, (Pos{8, 2, 0}));
  EXPECT_EQ(it.lexer.buf.peek_next()->content, "x: y");
  // A quoted key leaves the position after the whole line too.
  EXPECT_EQ(stream("\"a\" : b\n", true).events, "+MAP@0.0 | =VAL \"a@0.3 | =VAL :b@6.7 | -MAP@8.8");
  // Values the plain scanner would carry on, or that have something after them, are read as a
  // line of their own: their events are the same.
  check({
      {"k: v\n  w\n", "+MAP | =VAL :k | =VAL :v w | -MAP"},
      {"k: v\n\n  w\n", "+MAP | =VAL :k | =VAL :v\nw | -MAP"},
      {"k: v # c\n", "+MAP | =VAL :k | =VAL :v | # c | -MAP"},
      {"k: v\n \tw\n", "+MAP | =VAL :k | =VAL :v w | -MAP"},
      {"- k: v\n  l: w\n", "+SEQ | +MAP | =VAL :k | =VAL :v | =VAL :l | =VAL :w | -MAP | -SEQ"},
      {"k: v\n---\n", "+MAP | =VAL :k | =VAL :v | -MAP | +DOC---"},
      {"&a k: v\n", "+MAP | =VAL &a :k | =VAL :v | -MAP"},
      {"k: v\xC3\xA9\n", "+MAP | =VAL :k | =VAL :v\xC3\xA9 | -MAP"},
  });
}

TEST(BlockHandlers, PushedBackValueCountsCharactersForColumns) {
  // "é" is two bytes and one character: byte offsets and columns part ways. The value goes on on
  // the next line, so it is read as a line of its own.
  const std::string text = "  \xC3\xA9 :  v\n   w\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(2));
  EXPECT_FALSE(it.handle_mapping_entry(2, Pos{2, 1, 2}));
  EXPECT_EQ(join(it.queue, true), "=VAL :\xC3\xA9@2.4");
  const Line* rest = it.lexer.buf.peek_next();
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->content, "v");
  EXPECT_EQ(rest->pos, (Pos{8, 1, 7}));
  EXPECT_EQ(rest->indent, 7u);
}

TEST(BlockHandlers, ExplicitKeyAndValueLines) {
  const std::string text = "? k\n:   v\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(0));
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  EXPECT_TRUE(it.queue.empty());
  EXPECT_EQ(it.explicit_key_indent, 0u);
  EXPECT_TRUE(it.explicit_key_content);
  const Line* key = it.lexer.buf.peek_next();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->content, "k");
  EXPECT_EQ(key->indent, 2u);
  it.lexer.consume_line(); // the key scalar, as the dispatch would read it
  it.tick_mapping_phase_after_scalar();
  EXPECT_FALSE(it.explicit_key_indent);
  EXPECT_FALSE(it.explicit_key_content);
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));

  EXPECT_TRUE(it.is_value_indicator_line());
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{4, 2, 0}));
  const Line* value = it.lexer.buf.peek_next();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->content, "v");
  EXPECT_EQ(value->indent, 4u);
  EXPECT_EQ(value->pos, (Pos{8, 2, 4}));
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1))); // the value is still to come
}

TEST(BlockHandlers, ValueIndicatorAfterAnAliasKeyCountsFromTheMapping) {
  // " *x : v": once the alias key is read, the rest of its line comes back as a line of its own
  const std::string text = " *x : v\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(1, 1, 1));
  it.stack.back().awaits_indicator = 1; // after an alias key the ":" is the rest of the line
  it.lexer.consume_line();
  it.lexer.prepend_inline_line(
      Line{std::string_view(text).substr(4, 3), 4, 4, Pos{4, 1, 4}, BreakKind::Lf});
  EXPECT_FALSE(it.handle_mapping_entry(4, Pos{4, 1, 4}));
  EXPECT_TRUE(it.queue.empty());
  const Line* value = it.lexer.buf.peek_next();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->content, "v");
  EXPECT_EQ(value->indent, 3u); // counted from the mapping's indent, not the real column
  EXPECT_EQ(value->pos, (Pos{6, 1, 6}));
}

TEST(BlockHandlers, SequenceEntryOpensAndReadsAPlainScalarAtOnce) {
  const std::string text = "- a # c\n";
  EventIter it = in_document(text);
  const auto entry = it.peek_sequence_entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->first, 0u);
  EXPECT_EQ(entry->second, (Pos{0, 1, 0}));
  EXPECT_FALSE(it.handle_sequence_entry(entry->first, entry->second));
  EXPECT_EQ(join(it.queue, true), "+SEQ@0.0 | =VAL :a@2.3 | # c@4.7");
  ASSERT_EQ(it.stack.size(), 1u);
  EXPECT_TRUE(same(it.stack[0], sequence(0, 1)));
  EXPECT_EQ(it.lexer.buf.peek_next(), nullptr);
}

TEST(BlockHandlers, SequenceEntryLeavesOtherNodesToTheDispatch) {
  const std::string text = "  - 'a'\n";
  EventIter it = in_document(text);
  EXPECT_FALSE(it.handle_sequence_entry(2, Pos{2, 1, 2}));
  EXPECT_EQ(join(it.queue, true), "+SEQ@2.2");
  const Line* rest = it.lexer.buf.peek_next();
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->content, "'a'");
  EXPECT_EQ(rest->indent, 4u);
  EXPECT_EQ(rest->pos, (Pos{4, 1, 4}));
}

TEST(BlockHandlers, PeekAndValueIndicatorTests) {
  struct Probe {
    std::string text;
    bool entry;
    bool value;
  };
  const std::vector<Probe> probes = {
      {"-", true, false},     {"- x", true, false},    {"  -\tx", true, false},
      {"-x", false, false},   {"--- a", false, false}, {"\t- x", false, false},
      {":", false, true},     {"  : v", false, true},  {":\tv", false, true},
      {":v", false, false},   {"", false, false},      {"   ", false, false},
      {"a: b", false, false},
  };
  for (const auto& p : probes) {
    EventIter it = in_document(p.text);
    EXPECT_EQ(it.peek_sequence_entry().has_value(), p.entry) << p.text;
    EXPECT_EQ(it.is_value_indicator_line(), p.value) << p.text;
  }
  EventIter at_end = in_document("");
  EXPECT_FALSE(at_end.peek_sequence_entry());
  EXPECT_FALSE(at_end.is_value_indicator_line());
}

TEST(BlockHandlers, PhaseBookkeeping) {
  EventIter it = in_document("");
  it.tick_mapping_phase_after_scalar(); // nothing open: nothing to do
  EXPECT_TRUE(it.stack.empty());

  it.stack = {mapping(0)};
  it.explicit_key_indent = 0;
  it.explicit_key_content = true;
  it.tick_mapping_phase_after_scalar();
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));
  EXPECT_FALSE(it.explicit_key_indent);
  EXPECT_FALSE(it.explicit_key_content);
  it.tick_mapping_phase_after_scalar();
  EXPECT_TRUE(same(it.stack[0], mapping(0, 0, 1)));

  it.stack = {mapping(0, 1, 1), sequence(2)};
  it.tick_mapping_phase_after_scalar();
  EXPECT_TRUE(same(it.stack[1], sequence(2, 1)));
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));

  // advance_mapping_to_value skips sequences and clears the "?" of that mapping only
  it.stack = {mapping(0), sequence(2)};
  it.explicit_key_indent = 0;
  it.explicit_key_content = true;
  it.advance_mapping_to_value();
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));
  EXPECT_TRUE(same(it.stack[1], sequence(2)));
  EXPECT_FALSE(it.explicit_key_indent);
  EXPECT_FALSE(it.explicit_key_content);

  it.stack = {mapping(0), mapping(2)};
  it.explicit_key_indent = 0;
  it.advance_mapping_to_value();
  EXPECT_EQ(it.explicit_key_indent, 0u);
  EXPECT_TRUE(same(it.stack[1], mapping(2, 1, 1)));
}

TEST(BlockHandlers, NestingLimitAtTheHandlers) {
  for (const bool seq : {false, true}) {
    const std::string text = std::string(512, ' ') + (seq ? "- x\n" : "k: v\n");
    const Pos at{512, 1, 512};
    EventIter ok = in_document(text);
    for (std::size_t i = 0; i < 511; ++i)
      ok.stack.push_back(sequence(i));
    const auto opened = seq ? ok.handle_sequence_entry(512, at) : ok.handle_mapping_entry(512, at);
    EXPECT_FALSE(opened) << seq;
    EXPECT_EQ(ok.stack.size(), 512u);

    EventIter full = in_document(text);
    for (std::size_t i = 0; i < 512; ++i)
      full.stack.push_back(sequence(i));
    const auto refused =
        seq ? full.handle_sequence_entry(512, at) : full.handle_mapping_entry(512, at);
    ASSERT_TRUE(refused) << seq;
    EXPECT_EQ(describe(*refused), "collection nesting depth exceeds limit @512/1/512") << seq;
    EXPECT_EQ(full.state, IterState::Done);
    EXPECT_EQ(full.lexer.current_pos, (Pos{0, 1, 0})); // the line is not taken
  }
}

TEST(BlockHandlers, ClosingTheRootCompletesIt) {
  const std::string text = "b: 2\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(2, 0, 1));
  EXPECT_FALSE(it.handle_mapping_entry(0, Pos{0, 1, 0}));
  EXPECT_EQ(join(it.queue, true), "-MAP@0.0");
  EXPECT_TRUE(it.stack.empty());
  EXPECT_TRUE(it.root_complete);

  EventIter seq = in_document("- b\n");
  seq.stack.push_back(sequence(2, 1));
  EXPECT_FALSE(seq.handle_sequence_entry(0, Pos{0, 1, 0}));
  EXPECT_EQ(join(seq.queue, true), "-SEQ@0.0");
  EXPECT_TRUE(seq.root_complete);
}

TEST(BlockHandlers, InternalPreconditions) {
  EventIter it = in_document("");
  const auto error = it.consume_explicit_value_line(0);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "consume_explicit_value_line called without a pending line");
  EXPECT_EQ(it.state, IterState::Done);
}

// ---------------------------------------------------------------------------------------------
// End to end.

TEST(BlockStream, MappingEvents) {
  check({
      {"a: 1\nb:\nc: 2\n",
       "+MAP | =VAL :a | =VAL :1 | =VAL :b | =VAL : | =VAL :c | =VAL :2 | -MAP"},
      {"key:\n- x\n- y\nother: z\n",
       "+MAP | =VAL :key | +SEQ | =VAL :x | =VAL :y | -SEQ | =VAL :other | =VAL :z | -MAP"},
      {"a:\n  c: d\n", "+MAP | =VAL :a | +MAP | =VAL :c | =VAL :d | -MAP | -MAP"},
      {"key:\n\nother: 1\n", "+MAP | =VAL :key | =VAL : | =VAL :other | =VAL :1 | -MAP"},
      {"? k\n: v\n", "+MAP | =VAL :k | =VAL :v | -MAP"},
      {"?\n: v\n", "+MAP | =VAL : | =VAL :v | -MAP"},
      {"?\n? b\n", "+MAP | =VAL : | =VAL : | =VAL :b | =VAL : | -MAP"},
      {"? - a\n: b\n", "+MAP | +SEQ | =VAL :a | -SEQ | =VAL :b | -MAP"},
      // the content of a later "?" key may be a mapping
      {"x: 1\n?\n  a: b\n: c\n",
       "+MAP | =VAL :x | =VAL :1 | +MAP | =VAL :a | =VAL :b | -MAP | =VAL :c | -MAP"},
      {"?\tx\n", "+MAP | =VAL :x | =VAL : | -MAP"},
      {"a: -b\nc: !t\n", "+MAP | =VAL :a | =VAL :-b | =VAL :c | =VAL <!t> : | -MAP"},
      {"\"a b\": 'c'\n'd''e' : \"f\"\n",
       "+MAP | =VAL \"a b | =VAL 'c | =VAL 'd'e | =VAL \"f | -MAP"},
      {"-: x\n:a: y\n", "+MAP | =VAL :- | =VAL :x | =VAL ::a | =VAL :y | -MAP"},
      {"a: &x\nb: c\n", "+MAP | =VAL :a | =VAL &x : | =VAL :b | =VAL :c | -MAP"},
      {"&m\na: b\n", "+MAP &m | =VAL :a | =VAL :b | -MAP"},
      {"&k a: b\n", "+MAP | =VAL &k :a | =VAL :b | -MAP"},
      {"'a: b': c\n", "+MAP | =VAL 'a: b | =VAL :c | -MAP"},
      // a property standing on its own line belongs to the missing value, not to the next key
      {"a:\n  !!str\nb: c\n",
       "+MAP | =VAL :a | =VAL <tag:yaml.org,2002:str> : | =VAL :b | =VAL :c | -MAP"},
      {"a:\n  &x\nb: c\n", "+MAP | =VAL :a | =VAL &x : | =VAL :b | =VAL :c | -MAP"},
      // ... and to the last entry of a sequence that the parent's next key ends
      {"key:\n- a\n- &x\nother: z\n",
       "+MAP | =VAL :key | +SEQ | =VAL :a | =VAL &x : | -SEQ | =VAL :other | =VAL :z | -MAP"},
  });
}

TEST(BlockStream, SequenceEvents) {
  check({
      {"- a\n- b\n", "+SEQ | =VAL :a | =VAL :b | -SEQ"},
      {"- - a\n  - b\n- c\n", "+SEQ | +SEQ | =VAL :a | =VAL :b | -SEQ | =VAL :c | -SEQ"},
      {"- a: 1\n  b: 2\n", "+SEQ | +MAP | =VAL :a | =VAL :1 | =VAL :b | =VAL :2 | -MAP | -SEQ"},
      {"-\n- b\n", "+SEQ | =VAL : | =VAL :b | -SEQ"},
      {"-\n  x\n", "+SEQ | =VAL :x | -SEQ"},
      {"- &a\n- b\n", "+SEQ | =VAL &a : | =VAL :b | -SEQ"},
      {"- !!str\n", "+SEQ | =VAL <tag:yaml.org,2002:str> : | -SEQ"},
      {"&s\n- a\n", "+SEQ &s | =VAL :a | -SEQ"},
      {"- a\n  b\n", "+SEQ | =VAL :a b | -SEQ"},
      {"- a\n\n  b\n", "+SEQ | =VAL :a\nb | -SEQ"},
      {"- 'a'\n- \"b\"\n- |\n  c\n", "+SEQ | =VAL 'a | =VAL \"b | =VAL |c\n | -SEQ"},
  });
}

TEST(BlockStream, Spans) {
  check(
      {
          {"a: 1\nb:\nc: 2\n",
           "+MAP@0.0 | =VAL :a@0.1 | =VAL :1@3.4 | =VAL :b@5.6 | =VAL :@8.8 | =VAL :c@8.9 | "
           "=VAL :2@11.12 | -MAP@13.13"},
          {"\"a\" : b\n", "+MAP@0.0 | =VAL \"a@0.3 | =VAL :b@6.7 | -MAP@8.8"},
          {"- a\n-\n- b\n", "+SEQ@0.0 | =VAL :a@2.3 | =VAL :@6.6 | =VAL :b@8.9 | -SEQ@10.10"},
          {"-\n\n- b\n", "+SEQ@0.0 | =VAL :@2.2 | =VAL :b@5.6 | -SEQ@7.7"},
          {"  - a\n  - b\n", "+SEQ@2.2 | =VAL :a@4.5 | =VAL :b@10.11 | -SEQ@12.12"},
          {"key:\n- x\nk: v\n",
           "+MAP@0.0 | =VAL :key@0.3 | +SEQ@5.5 | =VAL :x@7.8 | -SEQ@9.9 | =VAL :k@9.10 | "
           "=VAL :v@12.13 | -MAP@14.14"},
          {"?\n: v\n", "+MAP@0.0 | =VAL :@2.2 | =VAL :v@4.5 | -MAP@6.6"},
      },
      true);
}

// Comments after a bare indicator reach the stream, in text order, with their own checks.
TEST(BlockStream, CommentsAfterBareIndicators) {
  check(
      {
          {"key: # c\n  v\n", "+MAP@0.0 | =VAL :key@0.3 | # c@5.8 | =VAL :v@11.12 | -MAP@13.13"},
          {"- # c\n- b\n", "+SEQ@0.0 | # c@2.5 | =VAL :@6.6 | =VAL :b@8.9 | -SEQ@10.10"},
          {"- # c\n  x\n", "+SEQ@0.0 | # c@2.5 | =VAL :x@8.9 | -SEQ@10.10"},
          {"? # c\n: # d\n",
           "+MAP@0.0 | # c@2.5 | =VAL :@6.6 | # d@8.11 | =VAL :@12.12 | -MAP@12.12"},
          {"e: &a # c\n", "+MAP@0.0 | =VAL :e@0.1 | # c@6.9 | =VAL &a :@10.10 | -MAP@10.10"},
      },
      true);
  const std::string long_comment = "- #" + std::string(4097, 'c') + "\n";
  check({
      {"- #\x01\n", "+SEQ",
       "non-printable character U+0001 is not allowed in comment @3/1/3 (invalid character)"},
      {long_comment, "+SEQ", "comment exceeds maximum allowed length (4096 bytes) @2/1/2"},
      {"key: #" + std::string(4096, 'c') + "\n",
       "+MAP | =VAL :key | #" + std::string(4096, 'c') + " | =VAL : | -MAP"},
  });
}

// A bare "-" whose node follows on a deeper line past blank or comment lines has that node.
TEST(BlockStream, BareDashBeforeItsNode) {
  check({
      {"-\n\n  x\n", "+SEQ | =VAL :x | -SEQ"},
      {"-\n#c\n  x\n", "+SEQ | #c | =VAL :x | -SEQ"},
      {"- #a\n\n  #b\n  x\n", "+SEQ | #a | #b | =VAL :x | -SEQ"},
      {"-\n#c\n- x\n", "+SEQ | =VAL : | #c | =VAL :x | -SEQ"},
      {"-\n", "+SEQ | =VAL : | -SEQ"},
  });
}

// An alias that is no key meets the open collections as any other node does: at a collection's
// indentation it is refused, as a plain scalar there is (the fuzzer found aliases loading as
// entries that no "-" or ":" introduced).
TEST(BlockStream, AliasLinesMeetTheOpenCollections) {
  const std::string seq = "invalid content at block sequence indent level: expected '- '";
  const std::string map = "invalid content at block mapping indent level: expected mapping key";
  check({
      {"- x\n*a\n", "+SEQ | =VAL :x", seq + " @4/2/0"},
      {"-\n\n*a\n  b\n", "+SEQ | =VAL :", seq + " @3/3/0"},
      {"- - x\n  *a\n", "+SEQ | +SEQ | =VAL :x", seq + " @6/2/0"},
      {"a:\n- x\n*a\n", "+MAP | =VAL :a | +SEQ | =VAL :x", seq + " @7/3/0"},
      {"a: 1\n*a\n", "+MAP | =VAL :a | =VAL :1", map + " @5/2/0"},
      {"a:\n*x\n", "+MAP | =VAL :a", map + " @3/2/0"},
      // where a node may stand, an alias is one
      {"a:\n  *x\n", "+MAP | =VAL :a | =ALI *x | -MAP"},
      {"- *a\n", "+SEQ | =ALI *a | -SEQ"},
      {"*a\n", "=ALI *a"},
      {"? a\n: *x\n", "+MAP | =VAL :a | =ALI *x | -MAP"},
      {"*a : b\n*a : c\n", "+MAP | =ALI *a | =VAL :b | =ALI *a | =VAL :c | -MAP"},
  });
}

// Properties in front of a node that is no key: the node begins at the properties' line and meets
// the open collections as a node written there without them does (a scalar after them loaded as
// the next key of a mapping that no ":" made it one of, and at a dedent stayed in the deeper one).
TEST(BlockStream, PropertiesBeforeANodeMeetTheOpenCollections) {
  const std::string seq = "invalid content at block sequence indent level: expected '- '";
  const std::string map = "invalid content at block mapping indent level: expected mapping key";
  check({
      {"a: b\n&x c\n", "+MAP | =VAL :a | =VAL :b", map + " @5/2/0"},
      {"a: b\n! c\n", "+MAP | =VAL :a | =VAL :b", map + " @5/2/0"},
      {"a: b\n&x |\n  t\n", "+MAP | =VAL :a | =VAL :b", map + " @5/2/0"},
      {"- a: b\n!t c\n", "+SEQ | +MAP | =VAL :a | =VAL :b | -MAP", seq + " @7/2/0"},
      {"a:\n  b: c\n&x d\n", "+MAP | =VAL :a | +MAP | =VAL :b | =VAL :c | -MAP", map + " @10/3/0"},
      {"a: b\n&x [c]\n", "+MAP | =VAL :a | =VAL :b", map + " @8/2/3"},
      {"- a: b\n&x [c]\n", "+SEQ | +MAP | =VAL :a | =VAL :b | -MAP", seq + " @7/2/0"},
      // where a node or a key may stand, they are one
      {"a:\n  &x c\n", "+MAP | =VAL :a | =VAL &x :c | -MAP"},
      {"&x a: b\n&y c: d\n", "+MAP | =VAL &x :a | =VAL :b | =VAL &y :c | =VAL :d | -MAP"},
      {"a: b\n&x [c]: d\n", "+MAP | =VAL :a | =VAL :b | +SEQ &x | =VAL :c | -SEQ | =VAL :d | -MAP"},
      {"- &x c\n- !t d\n", "+SEQ | =VAL &x :c | =VAL <!t> :d | -SEQ"},
  });
}

TEST(BlockStream, TabsAfterIndicators) {
  check({
      {"?\t- x\n", "+MAP", "tab character is not valid block indentation @0/1/0"},
      {"-\t- x\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"- \tk: v\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"? a\n:\tb: c\n", "+MAP | =VAL :a", "tab character is not valid block indentation @4/2/0"},
      // a key of any form after the tab would open a mapping indented by it (the fuzzer found
      // keys that start like an indicator, or with properties, loading)
      {"-\t?x: y\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"- a\n-\t-x: y\n", "+SEQ | =VAL :a", "tab character is not valid block indentation @4/2/0"},
      {"-\t!t a: b\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"-\t&a [x]: y\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"-\t*a : b\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"-\t[a, \"]\"]: b\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"-\t{x: y}: z\n", "+SEQ", "tab character is not valid block indentation @0/1/0"},
      {"?\t?x: y\n", "+MAP", "tab character is not valid block indentation @0/1/0"},
      {"? a\n:\t!t b: c\n", "+MAP | =VAL :a",
       "tab character is not valid block indentation @4/2/0"},
      // nodes that are no key stay where they are
      {"-\tx\n", "+SEQ | =VAL :x | -SEQ"},
      {":\tx\n", "+MAP | =VAL : | =VAL :x | -MAP"},
      {"-\t-1\n", "+SEQ | =VAL :-1 | -SEQ"},
      {"-\t?x\n", "+SEQ | =VAL :?x | -SEQ"},
      {"-\t!t a\n", "+SEQ | =VAL <!t> :a | -SEQ"},
      {"-\t*a\n", "+SEQ | =ALI *a | -SEQ"},
      {"-\t[x] # c\n", "+SEQ | +SEQ | =VAL :x | -SEQ | # c | -SEQ"},
      // spaces then a tab before a key in a value position: never dropped
      {"foo:\n  \tbar: 1\n", "+MAP | =VAL :foo", "unexpected content after plain scalar @11/2/6"},
  });
}

TEST(BlockStream, IndentationErrors) {
  check({
      {"a: b\n  c: d\n", "+MAP | =VAL :a | =VAL :b",
       "wrong indentation: mapping key is more indented than the enclosing mapping @7/2/2"},
      {"a: b\n  : c\n", "+MAP | =VAL :a | =VAL :b",
       "wrong indentation: mapping key is more indented than the enclosing mapping @7/2/2"},
      {"- a\nb: c\n", "+SEQ | =VAL :a",
       "invalid mapping entry at block sequence indent level: expected '- ' @4/2/0"},
      {"a:\n  - b\n  c: d\n", "+MAP | =VAL :a | +SEQ | =VAL :b",
       "invalid mapping entry at block sequence indent level: expected '- ' @11/3/2"},
      {"a: 'b'\n  - c\n", "+MAP | =VAL :a | =VAL 'b",
       "block sequence cannot appear as an implicit mapping key @9/2/2"},
      {"- 'a'\n  - b\n", "+SEQ | =VAL 'a",
       "block sequence entry at wrong indentation level @8/2/2"},
      // a "-" line where the mapping awaits a key
      {"a: b\n- c\n", "+MAP | =VAL :a | =VAL :b",
       "invalid content at block mapping indent level: expected mapping key @5/2/0"},
      // a "-" line level with a complete "?" key is not its value: only ":" introduces one
      {"? a\n- b\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @4/2/0"},
      {"? - a\n- b\n", "+MAP | +SEQ | =VAL :a | -SEQ",
       "invalid content at block mapping indent level: expected mapping key @6/2/0"},
      {"- ? a\n  - b\n", "+SEQ | +MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @6/2/0"},
      {"? a\n[b]\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @4/2/0"},
      {"? a\n{b: c}\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @4/2/0"},
      {"? a\n[b]: c\n", "+MAP | =VAL :a | =VAL : | +SEQ | =VAL :b | -SEQ | =VAL :c | -MAP"},
      // a flow collection or a node after properties, level with a key that awaits its value,
      // is not that value (it would be indented no more than its key)
      {"? a\n:\n[b]\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @6/3/0"},
      {"? a\n: # c\n{b: c}\n", "+MAP | =VAL :a | # c",
       "invalid content at block mapping indent level: expected mapping key @10/3/0"},
      {"a:\n[b]\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @3/2/0"},
      {"x:\n  a:\n  {b}\n", "+MAP | =VAL :x | +MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @8/3/0"},
      {"- a:\n  [b]\n", "+SEQ | +MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @5/2/0"},
      {"a:\n&x [b]\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @6/2/3"},
      {"a:\n&x b\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @3/2/0"},
      {"a:\n!t &x 'b'\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @3/2/0"},
      // deeper, or as the next key, they are fine
      {"a:\n [b]\n", "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | -MAP"},
      {"- a:\n   [b]\n", "+SEQ | +MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | -MAP | -SEQ"},
      {"a:\n&x [b]: c\n", "+MAP | =VAL :a | =VAL : | +SEQ &x | =VAL :b | -SEQ | =VAL :c | -MAP"},
      {"a:\n!t b: c\n", "+MAP | =VAL :a | =VAL : | =VAL <!t> :b | =VAL :c | -MAP"},
      {"a:\n !t b\n", "+MAP | =VAL :a | =VAL <!t> :b | -MAP"},
      {"? a\n:\n- b\n", "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | -MAP"},
      {"?\n- b\n", "+MAP | +SEQ | =VAL :b | -SEQ | =VAL : | -MAP"},
      // a key line deeper than a sequence entry that already has its node
      {"- 'a'\n  b: c\n", "+SEQ | =VAL 'a",
       "block sequence entry at wrong indentation level @8/2/2"},
      // a second root after a complete root
      {"  a: 1\nb: 2\n", "+MAP | =VAL :a | =VAL :1 | -MAP",
       "unexpected content after document root node @7/2/0"},
      {"- 'a'\n - b\n", "+SEQ | =VAL 'a", "block sequence entry at wrong indentation level @7/2/1"},
      // a plain scalar goes on over deeper lines instead
      {"- a\n - b\n", "+SEQ | =VAL :a - b | -SEQ"},
      {"a: b\n  - c\n", "+MAP | =VAL :a | =VAL :b - c | -MAP"},
  });
}

// Inputs the fuzzer found where a mapping ended with a key and no value: each mapping gets its
// value, or the text is an error.
TEST(BlockStream, EveryKeyGetsAValue) {
  check({
      // alias keys meet the open collections as other keys do
      {"a:\n*b : c\n", "+MAP | =VAL :a | =VAL : | =ALI *b | =VAL :c | -MAP"},
      {"? a\n*b : c\n", "+MAP | =VAL :a | =VAL : | =ALI *b | =VAL :c | -MAP"},
      {"- a\n*b : c\n", "+SEQ | =VAL :a",
       "invalid mapping entry at block sequence indent level: expected '- ' @4/2/0"},
      {"4:\n   *:\n  *alias1\"'key7' : scalar6\n", "+MAP | =VAL :4 | =ALI *:",
       "wrong indentation: mapping key is more indented than the enclosing mapping @11/3/2"},
      {"a:\n  b: c\n *d : e\n", "+MAP | =VAL :a | +MAP | =VAL :b | =VAL :c | -MAP",
       "wrong indentation: mapping key is more indented than the enclosing mapping @11/3/1"},
      // properties before a deeper key do not open a mapping there
      {": 1\n!\n :\n", "+MAP | =VAL : | =VAL :1",
       "node property is not indented enough for this context @4/2/0"},
      {": 1\n&a ?\n", "+MAP | =VAL : | =VAL :1",
       "explicit key indicator cannot appear inline after a node property @7/2/3"},
      {":\n  3: e\n &k :\n", "+MAP | =VAL : | +MAP | =VAL :3 | =VAL :e | -MAP",
       "unexpected indented content after mapping value @9/3/0"},
      // an implicit key's value is no "?" key (only "-", "?" and ":" lines take one inline)
      {": ?\n-\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @2/1/2"},
      // a complete "?" key takes no value without its ":"
      {"? ?\n ?\n-\n", "+MAP | +MAP | =VAL : | =VAL : | -MAP",
       "unexpected indented content after explicit mapping key @4/2/0"},
      {"? a\n  b: c\n", "+MAP | =VAL :a",
       "unexpected indented content after explicit mapping key @4/2/0"},
      {"? a\n*b\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @4/2/0"},
      {"? a\n&x b\n", "+MAP | =VAL :a",
       "invalid content at block mapping indent level: expected mapping key @4/2/0"},
      // a flow key after properties closes the deeper collections first
      {" : p\n! []:\n", "+MAP | =VAL : | =VAL :p | -MAP",
       "unexpected content after document root node @5/2/0"},
      // properties before a flow key put its mapping at the line's indentation
      {"a: 1\n&x !t [y]: b\n",
       "+MAP | =VAL :a | =VAL :1 | +SEQ &x <!t> | =VAL :y | -SEQ | =VAL :b | -MAP"},
      {"a: o\n! &a []: i\n", "+MAP | =VAL :a | =VAL :o | +SEQ &a <!> | -SEQ | =VAL :i | -MAP"},
      {"a: 1\n&x !t [y]: b: 1\n", "+MAP | =VAL :a | =VAL :1",
       "block node cannot appear as inline value; use a new line or a flow node @16/2/11"},
      {"a: 1\n[y]: - b\n", "+MAP | =VAL :a | =VAL :1",
       "block node cannot appear as inline value; use a new line or a flow node @10/2/5"},
      {"a:\n  b: c\n!t [x]: y\n",
       "+MAP | =VAL :a | +MAP | =VAL :b | =VAL :c | -MAP | +SEQ <!t> | =VAL :x | -SEQ | "
       "=VAL :y | -MAP"},
      // a property line level with the mapping's keys, then a flow key deeper than them: the
      // properties could go to no node (and would not open a mapping there)
      {"a: b\n&x\n [c]: d\n", "+MAP | =VAL :a | =VAL :b",
       "node property is not indented enough for this context @5/2/0"},
      {"a: b\n!t\n {c: e}: d\n", "+MAP | =VAL :a | =VAL :b",
       "node property is not indented enough for this context @5/2/0"},
      // properties on a line of their own go to the mapping a flow key opens, as before a plain
      // key; those on the key's line stay with the key
      {"&x\n[c]: d\n", "+MAP &x | +SEQ | =VAL :c | -SEQ | =VAL :d | -MAP"},
      {"&x\n!t [c]: d\n", "+MAP &x | +SEQ <!t> | =VAL :c | -SEQ | =VAL :d | -MAP"},
      {"!t\n&x {c: e}: d\n", "+MAP <!t> | +MAP &x | =VAL :c | =VAL :e | -MAP | =VAL :d | -MAP"},
      {"- &x\n  [c]: d\n", "+SEQ | +MAP &x | +SEQ | =VAL :c | -SEQ | =VAL :d | -MAP | -SEQ"},
      {"&x\n[c]\n", "+SEQ &x | =VAL :c | -SEQ"},
  });
}

// A ":" line at a mapping's indentation is the value indicator of a "?" key only. After any
// other key it starts an entry with an empty key, and whether it loads must not depend on whether
// the key before it had a value (the fuzzer found texts that loaded as other data, or lost the
// line, when that value was empty).
TEST(BlockStream, ValueIndicatorLineAfterAnEmptyValue) {
  const std::string compact =
      "block node cannot appear as inline value; use a new line or a flow node";
  check({
      // an empty key's value may not be a compact mapping on its line, whatever came before
      {"a:\n: b: c\n", "+MAP | =VAL :a | =VAL :", compact + " @5/2/2"},
      {"a: x\n: b: c\n", "+MAP | =VAL :a | =VAL :x", compact + " @7/2/2"},
      {": b: c\n", "+MAP", compact + " @2/1/2"},
      {"a:\n: : \n", "+MAP | =VAL :a | =VAL :", compact + " @5/2/2"},
      {"a: x\n: : \n", "+MAP | =VAL :a | =VAL :x", compact + " @7/2/2"},
      {": : \n", "+MAP", compact + " @2/1/2"},
      {"- a:\n  : : \n", "+SEQ | +MAP | =VAL :a | =VAL :", compact + " @9/2/4"},
      // an empty key with a value, after an empty value as after a value
      {"a:\n: b\n", "+MAP | =VAL :a | =VAL : | =VAL : | =VAL :b | -MAP"},
      {"a: x\n: b\n", "+MAP | =VAL :a | =VAL :x | =VAL : | =VAL :b | -MAP"},
      {"- a:\n  : b\n", "+SEQ | +MAP | =VAL :a | =VAL : | =VAL : | =VAL :b | -MAP | -SEQ"},
      {"a:\n: b\nc: d\n", "+MAP | =VAL :a | =VAL : | =VAL : | =VAL :b | =VAL :c | =VAL :d | -MAP"},
      {"a:\n:\n", "+MAP | =VAL :a | =VAL : | =VAL : | =VAL : | -MAP"},
      {"a:\n: # c\n", "+MAP | =VAL :a | =VAL : | =VAL : | # c | =VAL : | -MAP"},
      // properties on a line of their own stay with the empty value, not with the empty key
      {"a:\n  &x\n: b\n", "+MAP | =VAL :a | =VAL &x : | =VAL : | =VAL :b | -MAP"},
      // after a "?" key's ":" line with nothing on it, the next ":" line is a new entry too
      {"? a\n:\n: b\n", "+MAP | =VAL :a | =VAL : | =VAL : | =VAL :b | -MAP"},
      {"? a\n: b\n: c\n", "+MAP | =VAL :a | =VAL :b | =VAL : | =VAL :c | -MAP"},
      // deeper than the key, the ":" line opens the mapping that is the key's value ...
      {"a:\n  : b\n", "+MAP | =VAL :a | +MAP | =VAL : | =VAL :b | -MAP | -MAP"},
      {"? a\n:\n  : b\n", "+MAP | =VAL :a | +MAP | =VAL : | =VAL :b | -MAP | -MAP"},
      {"a:\n  b:\n  : c\n",
       "+MAP | =VAL :a | +MAP | =VAL :b | =VAL : | =VAL : | =VAL :c | -MAP | -MAP"},
      // ... unless it is the ":" of a "?" key, level with the key (deeper it is refused)
      {"? a\n: b\n", "+MAP | =VAL :a | =VAL :b | -MAP"},
      {"? a\n  : b\n", "+MAP | =VAL :a",
       "wrong indentation: the ':' of a '?' key must be level with the '?' @6/2/2"},
      {"? - a\n: b\n", "+MAP | +SEQ | =VAL :a | -SEQ | =VAL :b | -MAP"},
      {"? *x\n: b\n", "+MAP | =ALI *x | =VAL :b | -MAP"},
      // a flow or alias key's ":" on its own line is the key's; a ":" line after it is not
      {"[a]: b\n", "+MAP | +SEQ | =VAL :a | -SEQ | =VAL :b | -MAP"},
      {"*x : b\n", "+MAP | =ALI *x | =VAL :b | -MAP"},
      {"[a]:\n: b\n", "+MAP | +SEQ | =VAL :a | -SEQ | =VAL : | =VAL : | =VAL :b | -MAP"},
      {"*x :\n: b\n", "+MAP | =ALI *x | =VAL : | =VAL : | =VAL :b | -MAP"},
      {"[a]:\n  : b\n", "+MAP | +SEQ | =VAL :a | -SEQ | +MAP | =VAL : | =VAL :b | -MAP | -MAP"},
      // properties before the ":" make it the key's own indicator: the line is an entry whose
      // key is an empty node with those properties, after an empty value as after a value
      {"a:\n!t : b\n", "+MAP | =VAL :a | =VAL : | =VAL <!t> : | =VAL :b | -MAP"},
      {"a: x\n!t : b\n", "+MAP | =VAL :a | =VAL :x | =VAL <!t> : | =VAL :b | -MAP"},
      {"a:\n&x : b\n", "+MAP | =VAL :a | =VAL : | =VAL &x : | =VAL :b | -MAP"},
      {"a:\n&x !t : b\n", "+MAP | =VAL :a | =VAL : | =VAL &x <!t> : | =VAL :b | -MAP"},
      {"- a:\n  !t : b\n", "+SEQ | +MAP | =VAL :a | =VAL : | =VAL <!t> : | =VAL :b | -MAP | -SEQ"},
      {"? a\n!t : b\n", "+MAP | =VAL :a | =VAL : | =VAL <!t> : | =VAL :b | -MAP"},
      {"?\n!t : b\n", "+MAP | =VAL : | =VAL : | =VAL <!t> : | =VAL :b | -MAP"},
      {"a:\n!t : b: c\n", "+MAP | =VAL :a | =VAL :", compact + " @8/2/5"},
      {"a: x\n!t : b: c\n", "+MAP | =VAL :a | =VAL :x", compact + " @10/2/5"},
      // a "?" key's value may be a compact mapping, also one whose first key is empty
      {"? a\n: : b\n", "+MAP | =VAL :a | +MAP | =VAL : | =VAL :b | -MAP | -MAP"},
      {"? a\n: b: c\n", "+MAP | =VAL :a | +MAP | =VAL :b | =VAL :c | -MAP | -MAP"},
  });
}

TEST(BlockStream, InlineValueErrors) {
  check({
      {"a: b: c\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      {"a: - b\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      // also after node properties, and after an alias that would become a key
      {"a: &x k: v\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      {"a: !t 'k': v\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      {"a: *x : v\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      {"b: *x &a k: v\n", "+MAP",
       "block node cannot appear as inline value; use a new line or a flow node @3/1/3"},
      {"a: &x v\nb: !!str w\n",
       "+MAP | =VAL :a | =VAL &x :v | =VAL :b | =VAL <tag:yaml.org,2002:str> :w | -MAP"},
      {"a: &x [v]\n", "+MAP | =VAL :a | +SEQ &x | =VAL :v | -SEQ | -MAP"},
      {"- \xC3\xA9:  k: v\n", "+SEQ | +MAP",
       "block node cannot appear as inline value; use a new line or a flow node @7/1/6"},
  });
}

TEST(BlockStream, QuotedKeys) {
  check({
      {"\"a\" b: c\n", "+MAP", "unexpected content after quoted scalar @3/1/3"},
      {"'a' 'b': c\n", "+MAP", "unexpected content after quoted scalar @3/1/3"},
      {"\"a\"#: c\n", "+MAP", "unexpected content after quoted scalar @3/1/3"},
      {"\"a\\qb\": c\n", "+MAP", "invalid escape sequence '\\q' @2/1/2"},
      // the key's tail is never left for the next quoted scalar to find
      {"\"a\" : 'b'\n", "+MAP | =VAL \"a | =VAL 'b | -MAP"},
  });
}

TEST(BlockStream, PlainKeysAndShortcutGetTheScannerChecks) {
  check({
      {"- a\x01"
       "b\n",
       "+SEQ",
       "non-printable character U+0001 is not allowed in plain scalar @3/1/3 (invalid character)"},
      {"- a # c\x01\n", "+SEQ",
       "non-printable character U+0001 is not allowed in comment @7/1/7 (invalid character)"},
      {std::string("- a # c\0d\n", 10), "+SEQ",
       "non-printable character U+0000 is not allowed in comment @7/1/7 (invalid character)"},
      {"- a \xEF\xBB\xBF\n", "+SEQ",
       "invalid character U+FEFF in plain scalar @4/1/4 (invalid character)"},
      {"a\x01"
       "b: c\n",
       "+MAP",
       "non-printable character U+0001 is not allowed in plain scalar @1/1/1 (invalid character)"},
      {"a \xEF\xBB\xBF: c\n", "+MAP",
       "invalid character U+FEFF in plain scalar @2/1/2 (invalid character)"},
  });
}

TEST(BlockStream, ImplicitKeyLimit) {
  const auto key_line = [](std::size_t chars, std::string_view unit) {
    std::string key;
    for (std::size_t i = 0; i < chars; ++i)
      key += unit;
    return key;
  };
  const std::string ok = key_line(1024, "k") + ": v\n";
  EXPECT_EQ(stream(ok).error, "");
  EXPECT_EQ(stream(ok).events, "+MAP | =VAL :" + key_line(1024, "k") + " | =VAL :v | -MAP");
  EXPECT_EQ(stream(key_line(1025, "k") + ": v\n").error,
            "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "8.2.2) @1025/1/1025");
  // blanks before ":" count; a multi-byte character counts once
  EXPECT_EQ(stream(key_line(1023, "k") + " : v\n").error, "");
  EXPECT_EQ(stream(key_line(1024, "k") + " : v\n").error,
            "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "8.2.2) @1025/1/1025");
  EXPECT_EQ(stream(key_line(1024, "\xC3\xA9") + ": v\n").error, "");
  EXPECT_EQ(stream(key_line(1025, "\xC3\xA9") + ": v\n").error,
            "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "8.2.2) @2050/1/1025");
  // counted from the key's own start after a "- "
  EXPECT_EQ(stream("- " + key_line(1024, "k") + ": v\n").error, "");
  EXPECT_EQ(stream("- " + key_line(1025, "k") + ": v\n").error,
            "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "8.2.2) @1027/1/1027");
}

// A key's properties, an alias key and a flow collection key count as the text of a plain key
// does: longer keys loaded, where YAML readers refuse them (and a renamed anchor could push a
// loaded key past the limit unnoticed).
TEST(BlockStream, ImplicitKeyLimitCountsEveryKind) {
  // The key is `before`, then `unit` repeated, then `after`, `chars` characters in all; `lead`
  // stands in front of it on the line.
  struct Case {
    std::string lead, before, after, unit = "k";
  };
  const auto key = [](const Case& c, std::size_t chars) {
    std::string text = c.lead + c.before;
    for (std::size_t i = c.before.size() + c.after.size(); i < chars; ++i)
      text += c.unit;
    return text + c.after + ": v\n";
  };
  const Case cases[] = {
      {"", "&a ", ""},   {"", "!t ", ""},     {"", "&a !t ", ""},
      {"- ", "&a ", ""}, {"", "&a '", "'"},   {"", "*a", " "},
      {"- ", "*a", " "}, {"", "[", "]"},      {"", "[", "]", "\xC3\xA9"},
      {"", "&a [", "]"}, {"- ", "!t {", "}"},
  };
  for (const auto& c : cases) {
    const std::string at_limit = key(c, 1024);
    EXPECT_EQ(stream(at_limit).error, "") << at_limit.substr(0, 8);
    const std::string past_limit = key(c, 1025);
    const std::size_t colon = past_limit.rfind(": v");
    EXPECT_EQ(stream(past_limit).error,
              "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
              "8.2.2) @" +
                  std::to_string(colon) + "/1/" + std::to_string(c.lead.size() + 1025))
        << past_limit.substr(0, 8);
  }
}

TEST(BlockStream, NestingLimit) {
  const auto nested_sequences = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
      text += "- ";
    return text + "x\n";
  };
  const auto nested_mappings = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
      text += std::string(i, ' ') + "k:\n";
    return text;
  };
  const std::string limit = "collection nesting depth exceeds limit";
  EXPECT_EQ(stream(nested_sequences(512)).error, "");
  EXPECT_EQ(stream(nested_sequences(513)).error, limit + " @1024/1/1024");
  EXPECT_EQ(stream(nested_mappings(512)).error, "");
  const std::string deep = nested_mappings(513);
  const std::size_t last = deep.rfind('k');
  EXPECT_EQ(stream(deep).error, limit + " @" + std::to_string(last) + "/513/512");
}

// ---------------------------------------------------------------------------------------------
// The key-line shortcut: one step for what the ordinary steps read in up to three.

// Every item in the order `next` hands it out, with spans, the error as "!message@offset" in
// its place (events queued before an error come after it).
std::string ordered(std::string_view text) {
  EventIter it = parse_events(text);
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    auto item = it.next();
    if (!item)
      break;
    if (!out.empty())
      out += " | ";
    if (const auto* error = std::get_if<Error>(&*item)) {
      out += "!" + error->message + "@" + std::to_string(error->pos.byte_offset);
      continue;
    }
    const auto& [event, span] = std::get<EventItem>(*item);
    out += token(event) + "@" + std::to_string(span.start) + "." + std::to_string(span.end);
  }
  return out;
}

TEST(KeyLineShortcut, SameItemsInTheSameOrderAsStepByStep) {
  struct OrderCase {
    std::string text;
    std::string items;
  };
  const std::vector<OrderCase> cases = {
      // opens a mapping under a key, then keys of that mapping, then closes back to the root
      {"a:\n  b:\n    c: d\n  e: f\ng: h\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | =VAL :b@5.6 | +MAP@12.12 | "
       "=VAL :c@12.13 | =VAL :d@15.16 | -MAP@17.17 | =VAL :e@19.20 | =VAL :f@22.23 | "
       "-MAP@24.24 | =VAL :g@24.25 | =VAL :h@27.28 | -MAP@29.29 | -DOC@29.29 | -STR@29.29"},
      // a mapping as a sequence entry, read on from the "- " line
      {"- name: x\n  port: 80\n- name: y\n",
       "+STR@0.0 | +DOC@0.0 | +SEQ@0.0 | +MAP@2.2 | =VAL :name@2.6 | =VAL :x@8.9 | "
       "=VAL :port@12.16 | =VAL :80@18.20 | -MAP@21.21 | +MAP@23.23 | =VAL :name@23.27 | "
       "=VAL :y@29.30 | -MAP@31.31 | -SEQ@31.31 | -DOC@31.31 | -STR@31.31"},
      // an entry's mapping whose key carries a failing comment: its start, then the error
      {"- a: # c\x01\n",
       "+STR@0.0 | +DOC@0.0 | +SEQ@0.0 | +MAP@2.2 | "
       "!non-printable character U+0001 is not allowed in comment@8 | =VAL :a@2.3"},
      // a comment that fails after a key of an open mapping: the error, then the key
      {"a:\n  b: c\n  d: # c\x01\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | =VAL :b@5.6 | =VAL :c@8.9 | "
       "!non-printable character U+0001 is not allowed in comment@18 | =VAL :d@12.13"},
      // the same where the key opens the mapping: its start comes out before the error
      {"a:\n  b: # \x01\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | "
       "!non-printable character U+0001 is not allowed in comment@10 | =VAL :b@5.6"},
      // closing before a key whose value cannot stand there: the ends, then the error alone
      {"a:\n  b: c\nd: - e\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | =VAL :b@5.6 | =VAL :c@8.9 | "
       "-MAP@10.10 | !block node cannot appear as inline value; use a new line or a flow node@13"},
      // closing before a key with a comment
      {"a:\n  b: c\nd: # c\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | =VAL :b@5.6 | =VAL :c@8.9 | "
       "-MAP@10.10 | =VAL :d@10.11 | # c@13.16 | =VAL :@17.17 | -MAP@17.17 | -DOC@17.17 | "
       "-STR@17.17"},
      // closing to a level that holds no mapping key there
      {"a:\n  b: c\n e: f\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | +MAP@5.5 | =VAL :b@5.6 | =VAL :c@8.9 | "
       "-MAP@10.10 | !wrong indentation: mapping key is more indented than the enclosing "
       "mapping@11"},
      // a sequence at its key's indentation ends at the next key
      {"k:\n- a\nl: b\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :k@0.1 | +SEQ@3.3 | =VAL :a@5.6 | -SEQ@7.7 | "
       "=VAL :l@7.8 | =VAL :b@10.11 | -MAP@12.12 | -DOC@12.12 | -STR@12.12"},
      // a two-byte key before a pushed-back value; a tab after ":" takes the ordinary step
      {"\xC3\xA9: \"v\"\nk:\t[a]\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :\xC3\xA9@0.2 | =VAL \"v@4.7 | =VAL :k@8.9 | "
       "+SEQ@11.11 | =VAL :a@12.13 | -SEQ@13.13 | -MAP@15.15 | -DOC@15.15 | -STR@15.15"},
      // quoted values closed on the key's line with only blanks after them, views of the source
      {"a: \"x: y\"  \nb: 'z'\nc: ''\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | =VAL \"x: y@3.9 | =VAL :b@12.13 | "
       "=VAL 'z@15.18 | =VAL :c@19.20 | =VAL '@22.24 | -MAP@25.25 | -DOC@25.25 | -STR@25.25"},
      // a doubled quote, an escape and a comment after the quote: decoded by the scanners
      {"b: 'it''s'\nc: \"t\\x41\" # n\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :b@0.1 | =VAL 'it's@3.10 | =VAL :c@11.12 | "
       "=VAL \"tA@14.21 | # n@22.25 | -MAP@26.26 | -DOC@26.26 | -STR@26.26"},
      // text after the closing quote, and a quoted value going on over the next line
      {"a: \"q\" x\n", "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | "
                       "!unexpected content after quoted scalar@6"},
      {"a: 'p\n  q'\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | =VAL 'p q@3.11 | -MAP@11.11 | -DOC@11.11 | "
       "-STR@11.11"},
      // a deeper line after a complete value
      {"a: b\n  c: d\n",
       "+STR@0.0 | +DOC@0.0 | +MAP@0.0 | =VAL :a@0.1 | =VAL :b@3.4 | !wrong indentation: "
       "mapping key is more indented than the enclosing mapping@7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ordered(c.text), c.items) << ::testing::PrintToString(c.text);
}

TEST(KeyLineShortcut, OneStepOpensTheMappingAndTakesKeyAndValue) {
  const std::string text = "  b: c\n  d: e\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(0, 1, 1)); // after "a:"
  std::optional<Error> error;
  EXPECT_TRUE(it.try_key_line_shortcut(*it.lexer.buf.peek_next(), error));
  EXPECT_FALSE(error);
  EXPECT_EQ(join(it.queue, true), "+MAP@2.2 | =VAL :b@2.3 | =VAL :c@5.6");
  ASSERT_EQ(it.stack.size(), 2u);
  EXPECT_TRUE(same(it.stack[0], mapping(0, 1, 1)));
  EXPECT_TRUE(same(it.stack[1], mapping(2, 0, 1)));
  EXPECT_EQ(it.lexer.current_pos, (Pos{7, 2, 0}));
  EXPECT_EQ(it.lexer.buf.peek_next()->content, "  d: e");
}

TEST(KeyLineShortcut, OneStepTakesAQuotedValueClosedOnItsLine) {
  const std::string text = "  b: 'c d'\n  e: f\n";
  EventIter it = in_document(text);
  it.stack.push_back(mapping(0, 1, 1));
  std::optional<Error> error;
  EXPECT_TRUE(it.try_key_line_shortcut(*it.lexer.buf.peek_next(), error));
  EXPECT_FALSE(error);
  EXPECT_EQ(join(it.queue, true), "+MAP@2.2 | =VAL :b@2.3 | =VAL 'c d@5.10");
  EXPECT_TRUE(it.lexer.buf.lookahead.empty());
  EXPECT_EQ(it.lexer.buf.peek_next()->content, "  e: f");
}

TEST(KeyLineShortcut, LeavesEveryOtherLineUntouched) {
  // Under a key that awaits its value, none of these lines is taken and nothing is queued.
  const std::string long_key = std::string(1025, 'k');
  const std::vector<std::string> lines = {
      "  - a: b",      "  ? a",     "  \"a\": b", "  a:\tb", "  a:b",
      "  &x a: b",     "  a: b: c", "  [a]: b",   "  .a: b", "  *a : b",
      "  a #: b",      "  \ta: b",  "  a: - b",   "",        "  " + long_key + ": v",
      "  \xC3\xA9: b",
  };
  for (const std::string& line : lines) {
    const std::string text = line + "\n";
    EventIter it = in_document(text);
    it.stack.push_back(mapping(0, 1, 1));
    std::optional<Error> error;
    const Line* next = it.lexer.buf.peek_next();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(it.try_key_line_shortcut(*next, error)) << ::testing::PrintToString(line);
    EXPECT_TRUE(it.queue.empty()) << ::testing::PrintToString(line);
    EXPECT_EQ(it.lexer.current_pos, (Pos{0, 1, 0})) << ::testing::PrintToString(line);
  }
  // Nor a plain key line while a property waits for its node, or a sequence stands at the
  // key's indentation.
  EventIter anchored = in_document("  a: b\n");
  anchored.stack.push_back(mapping(0, 1, 1));
  anchored.pending_anchor = PendingAnchor{PropertyState::Standalone, Span{0, 2}, "x"};
  std::optional<Error> error;
  EXPECT_FALSE(anchored.try_key_line_shortcut(*anchored.lexer.buf.peek_next(), error));
  EventIter level = in_document("a: b\n");
  level.stack.push_back(sequence(0, 1));
  EXPECT_FALSE(level.try_key_line_shortcut(*level.lexer.buf.peek_next(), error));
  EXPECT_TRUE(level.queue.empty());
}

TEST(BlockStream, AfterAnErrorOnlyQueuedEventsComeOut) {
  EventIter it = parse_events("- 'a'\n - b\n- c\n");
  std::vector<std::string> seen;
  bool failed = false;
  while (auto item = it.next()) {
    if (std::holds_alternative<Error>(*item)) {
      EXPECT_FALSE(failed);
      failed = true;
      continue;
    }
    seen.push_back(token(std::get<EventItem>(*item).first));
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(seen.back(), "=VAL 'a");
  EXPECT_FALSE(it.next());
}

} // namespace
