// Flow collections: the events (with spans) one call of the handler queues, what it leaves in the
// iterator's record and lexer, every error it raises, its limits, and the same collections end
// to end through `parse_events`, inside block collections and around them.
#include "event_iter/flow.hpp"
#include "event_iter/parse_events.hpp"
#include "event_iter/state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace yaml_parser;

namespace {

// One token per event: "+SEQ[]@0.0", "+MAP{}&a@0.0" (flow), "+MAP@0.0" (block), "=VAL:a@1.2",
// "=VAL'a@1.4", "=VAL\"a@1.4", "=VAL<tag:yaml.org,2002:str>:@5.5", "=ALI*a@1.3", "# c@3.6".
std::string token(const Event& event, Span span) {
  std::string out;
  const auto props = [&](const std::unique_ptr<EventMeta>& meta) {
    if (!meta)
      return;
    if (meta->anchor)
      out += "&" + std::string(*meta->anchor);
    if (meta->tag)
      out += "<" + std::string(meta->tag->view()) + ">";
  };
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Event::StreamStart>)
          out += "+STR";
        if constexpr (std::is_same_v<T, Event::StreamEnd>)
          out += "-STR";
        if constexpr (std::is_same_v<T, Event::Comment>)
          out += "#" + std::string(e.text);
        if constexpr (std::is_same_v<T, Event::Alias>)
          out += "=ALI*" + std::string(e.name);
        if constexpr (std::is_same_v<T, Event::DocumentStart>)
          out += e.is_explicit ? "+DOC---" : "+DOC";
        if constexpr (std::is_same_v<T, Event::DocumentEnd>)
          out += e.is_explicit ? "-DOC..." : "-DOC";
        if constexpr (std::is_same_v<T, Event::SequenceStart>) {
          out += e.style == CollectionStyle::Flow ? "+SEQ[]" : "+SEQ";
          props(e.meta);
        }
        if constexpr (std::is_same_v<T, Event::SequenceEnd>)
          out += "-SEQ";
        if constexpr (std::is_same_v<T, Event::MappingStart>) {
          out += e.style == CollectionStyle::Flow ? "+MAP{}" : "+MAP";
          props(e.meta);
        }
        if constexpr (std::is_same_v<T, Event::MappingEnd>)
          out += "-MAP";
        if constexpr (std::is_same_v<T, Event::Scalar>) {
          out += "=VAL";
          props(e.meta);
          out += e.style.kind == ScalarStyle::SingleQuoted   ? "'"
                 : e.style.kind == ScalarStyle::DoubleQuoted ? "\""
                                                             : ":";
          out += e.value.view();
        }
      },
      event.kind);
  out += "@" + std::to_string(span.start) + "." + std::to_string(span.end);
  return out;
}

std::string error_text(const Error& error) {
  std::string out = error.message + " @" + std::to_string(error.pos.byte_offset) + "/" +
                    std::to_string(error.pos.line) + "/" + std::to_string(error.pos.column);
  if (error.kind == ErrorKind::InvalidCharacter)
    out += " (invalid character)";
  return out;
}

// --- one call of the handler -------------------------------------------------------------

struct Outcome {
  std::string events; ///< the queue after the call
  std::string error;  ///< "message @byte/line/column", empty when none
  bool done = false;  ///< `state` is Done
  bool root_complete = false;
  std::string stack;     ///< "M0/1 S2/0": kind, indent / phase of each open block collection
  std::string next_line; ///< the lexer's next line "content@offset", empty at the end
};

Outcome call_handler(std::string_view text, std::vector<CollectionEntry> stack = {},
                     const std::function<void(EventIter&)>& setup = {}) {
  EventIter it(text);
  it.state = IterState::InDocument;
  it.stack = std::move(stack);
  if (setup)
    setup(it);
  Outcome out;
  if (auto error = it.handle_flow_collection())
    out.error = error_text(*error);
  for (const auto& [event, span] : it.queue) {
    if (!out.events.empty())
      out.events += ' ';
    out.events += token(event, span);
  }
  out.done = it.state == IterState::Done;
  out.root_complete = it.root_complete;
  for (const auto& e : it.stack) {
    if (!out.stack.empty())
      out.stack += ' ';
    out.stack += (e.kind == CollectionKind::Mapping ? "M" : "S") + std::to_string(e.indent) + "/" +
                 std::to_string(e.phase);
  }
  if (const Line* next = it.lexer.buf.peek_next()) {
    out.next_line = std::string(next->content) + "@" + std::to_string(next->offset);
  }
  return out;
}

struct EventsCase {
  std::string text;
  std::string events;
};

void check_events(const std::vector<EventsCase>& cases) {
  for (const auto& c : cases) {
    const Outcome out = call_handler(c.text);
    EXPECT_EQ(out.error, "") << testing::PrintToString(c.text);
    EXPECT_EQ(out.events, c.events) << testing::PrintToString(c.text);
  }
}

TEST(FlowCollection, SequencesAndMappings) {
  check_events({
      {"[a, b]", "+SEQ[]@0.0 =VAL:a@1.2 =VAL:b@4.5 -SEQ@5.5"},
      {"[]", "+SEQ[]@0.0 -SEQ@1.1"},
      {"{}", "+MAP{}@0.0 -MAP@1.1"},
      {"[a, b, ]", "+SEQ[]@0.0 =VAL:a@1.2 =VAL:b@4.5 -SEQ@7.7"},
      {"{a: 1, b}", "+MAP{}@0.0 =VAL:a@1.2 =VAL:1@4.5 =VAL:b@7.8 =VAL:@8.8 -MAP@8.8"},
      // the empty value of "a" stands where "b" starts
      {"{a, b}", "+MAP{}@0.0 =VAL:a@1.2 =VAL:@4.4 =VAL:b@4.5 =VAL:@5.5 -MAP@5.5"},
      {"[[a], {b: c}]",
       "+SEQ[]@0.0 +SEQ[]@1.1 =VAL:a@2.3 -SEQ@3.3 +MAP{}@6.6 =VAL:b@7.8 =VAL:c@10.11 -MAP@11.11 "
       "-SEQ@12.12"},
      {"  \t[a]", "+SEQ[]@3.3 =VAL:a@4.5 -SEQ@5.5"},
      // a plain scalar of several words, and one that continues on the next lines: a single
      // break folds to a space, each empty line (or line of blanks) between to a line feed, and
      // the span reaches to the last line's text (empty lines read as one space, and spans over
      // the first line only, were faults)
      {"[a b]", "+SEQ[]@0.0 =VAL:a b@1.4 -SEQ@4.4"},
      {"[a\n b]", "+SEQ[]@0.0 =VAL:a b@1.5 -SEQ@5.5"},
      {"[a\n\n b\n c]", "+SEQ[]@0.0 =VAL:a\nb c@1.9 -SEQ@9.9"},
      {"[c\n  \n\n d e\n f]", "+SEQ[]@0.0 =VAL:c\n\nd e f@1.14 -SEQ@14.14"},
      // a plain key continues, and so does a plain value (it was refused as a missing comma)
      {"{a\n b}", "+MAP{}@0.0 =VAL:a b@1.5 =VAL:@5.5 -MAP@5.5"},
      {"{a: b\n c, d: e}",
       "+MAP{}@0.0 =VAL:a@1.2 =VAL:b c@4.8 =VAL:d@10.11 =VAL:e@13.14 -MAP@14.14"},
      {"[a: b\n c]", "+SEQ[]@0.0 +MAP{}@2.2 =VAL:a@1.2 =VAL:b c@4.8 -MAP@8.8 -SEQ@8.8"},
      // a continuation line may begin with any character plain text holds, also with those that
      // cannot begin a plain scalar (each of these was refused)
      {"[c\n !!x]", "+SEQ[]@0.0 =VAL:c !!x@1.7 -SEQ@7.7"},
      {"[c\n 'd' \"e\"]", "+SEQ[]@0.0 =VAL:c 'd' \"e\"@1.11 -SEQ@11.11"},
      {"[a\n - b\n ? c\n &d *e |f %g @h `i]",
       "+SEQ[]@0.0 =VAL:a - b ? c &d *e |f %g @h `i@1.31 -SEQ@31.31"},
      {"[a\n :b]", "+SEQ[]@0.0 =VAL:a :b@1.6 -SEQ@6.6"},
      {"{a\n b\n c: d}", "+MAP{}@0.0 =VAL:a b c@1.8 =VAL:d@10.11 -MAP@11.11"},
      {"{a\n\n b: c}", "+MAP{}@0.0 =VAL:a\nb@1.6 =VAL:c@8.9 -MAP@9.9"},
      // ":" inside plain text; after a plain key ":" needs a blank to be an indicator
      {"[a:b, http://x]", "+SEQ[]@0.0 =VAL:a:b@1.4 =VAL:http://x@6.14 -SEQ@14.14"},
      {"{a :b}", "+MAP{}@0.0 =VAL:a :b@1.5 =VAL:@5.5 -MAP@5.5"},
      {"[-a, ?b, :c]", "+SEQ[]@0.0 =VAL:-a@1.3 =VAL:?b@5.7 =VAL::c@9.11 -SEQ@11.11"},
      // quoted scalars, one and several lines
      {"['a', \"b\"]", "+SEQ[]@0.0 =VAL'a@1.4 =VAL\"b@6.9 -SEQ@9.9"},
      {"[\"a\tb\" , 'it''s']", "+SEQ[]@0.0 =VAL\"a\tb@1.6 =VAL'it's@9.16 -SEQ@16.16"},
      {"[\"a\"\t, b]", "+SEQ[]@0.0 =VAL\"a@1.4 =VAL:b@7.8 -SEQ@8.8"},
      {"[\"a\n b\", c]", "+SEQ[]@0.0 =VAL\"a b@1.11 =VAL:c@9.10 -SEQ@10.10"},
      {"['a\n\n  b'\n]", "+SEQ[]@0.0 =VAL'a\nb@1.10 -SEQ@10.10"},
      {"{\"a\":1}", "+MAP{}@0.0 =VAL\"a@1.4 =VAL:1@5.6 -MAP@6.6"},
      {"{\"a\" :1}", "+MAP{}@0.0 =VAL\"a@1.4 =VAL:1@6.7 -MAP@7.7"},
      // aliases
      {"[*a, *b]", "+SEQ[]@0.0 =ALI*a@1.3 =ALI*b@5.7 -SEQ@7.7"},
      {"{*a : *b}", "+MAP{}@0.0 =ALI*a@1.3 =ALI*b@6.8 -MAP@8.8"},
  });
}

TEST(FlowCollection, SinglePairMappings) {
  check_events({
      {"[a: b]", "+SEQ[]@0.0 +MAP{}@2.2 =VAL:a@1.2 =VAL:b@4.5 -MAP@5.5 -SEQ@5.5"},
      {"[a: b, c]", "+SEQ[]@0.0 +MAP{}@2.2 =VAL:a@1.2 =VAL:b@4.5 -MAP@7.7 =VAL:c@7.8 -SEQ@8.8"},
      {"[\"a\":b]", "+SEQ[]@0.0 +MAP{}@4.4 =VAL\"a@1.4 =VAL:b@5.6 -MAP@6.6 -SEQ@6.6"},
      {"[[a]: b]",
       "+SEQ[]@0.0 +MAP{}@4.4 +SEQ[]@1.1 =VAL:a@2.3 -SEQ@3.3 =VAL:b@6.7 -MAP@7.7 -SEQ@7.7"},
      {"[: b]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL:@1.1 =VAL:b@3.4 -MAP@4.4 -SEQ@4.4"},
      // an empty key has no line its ":" must share (this was refused)
      {"[a,\n : b]", "+SEQ[]@0.0 =VAL:a@1.2 +MAP{}@5.5 =VAL:@5.5 =VAL:b@7.8 -MAP@8.8 -SEQ@8.8"},
      // the value of a pair may be missing
      {"[a: ]", "+SEQ[]@0.0 +MAP{}@2.2 =VAL:a@1.2 =VAL:@4.4 -MAP@4.4 -SEQ@4.4"},
      {"[a:, b]", "+SEQ[]@0.0 +MAP{}@2.2 =VAL:a@1.2 =VAL:@5.5 -MAP@5.5 =VAL:b@5.6 -SEQ@6.6"},
      // the pair's start comes after a comment that precedes its key
      {"[ # c\n a: b]",
       "+SEQ[]@0.0 # c@2.5 +MAP{}@8.8 =VAL:a@7.8 =VAL:b@10.11 -MAP@11.11 -SEQ@11.11"},
      // "?" makes its entry a single pair, with or without a ":" ("[? a]" was read as "a" alone,
      // where YAML readers read [{a: null}])
      {"[? a : b]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL:a@3.4 =VAL:b@7.8 -MAP@8.8 -SEQ@8.8"},
      {"[? a]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL:a@3.4 =VAL:@4.4 -MAP@4.4 -SEQ@4.4"},
      {"[? , b]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL:@5.5 =VAL:@5.5 -MAP@5.5 =VAL:b@5.6 -SEQ@6.6"},
      {"[? !t]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL<!t>:@5.5 =VAL:@5.5 -MAP@5.5 -SEQ@5.5"},
      {"[? a\n b : c]", "+SEQ[]@0.0 +MAP{}@1.1 =VAL:a b@3.7 =VAL:c@10.11 -MAP@11.11 -SEQ@11.11"},
  });
}

TEST(FlowCollection, ExplicitKeysAndMissingNodes) {
  check_events({
      {"{? a}", "+MAP{}@0.0 =VAL:a@3.4 =VAL:@4.4 -MAP@4.4"},
      {"{? }", "+MAP{}@0.0 =VAL:@3.3 =VAL:@3.3 -MAP@3.3"},
      {"{? a : b}", "+MAP{}@0.0 =VAL:a@3.4 =VAL:b@7.8 -MAP@8.8"},
      {"{? : b}", "+MAP{}@0.0 =VAL:@3.3 =VAL:b@5.6 -MAP@6.6"},
      // an empty explicit key before "," (refused as a leading comma)
      {"{? , b}", "+MAP{}@0.0 =VAL:@5.5 =VAL:@5.5 =VAL:b@5.6 =VAL:@6.6 -MAP@6.6"},
      {"{: b}", "+MAP{}@0.0 =VAL:@1.1 =VAL:b@3.4 -MAP@4.4"},
      {"{a: }", "+MAP{}@0.0 =VAL:a@1.2 =VAL:@4.4 -MAP@4.4"},
      {"{a:, b: c}", "+MAP{}@0.0 =VAL:a@1.2 =VAL:@5.5 =VAL:b@5.6 =VAL:c@8.9 -MAP@9.9"},
      // a flow collection as a key awaits its value like a scalar key
      {"{[a]}", "+MAP{}@0.0 +SEQ[]@1.1 =VAL:a@2.3 -SEQ@3.3 =VAL:@4.4 -MAP@4.4"},
      {"{[a], b: c}",
       "+MAP{}@0.0 +SEQ[]@1.1 =VAL:a@2.3 -SEQ@3.3 =VAL:@6.6 =VAL:b@6.7 =VAL:c@9.10 -MAP@10.10"},
      {"{[a]: b}", "+MAP{}@0.0 +SEQ[]@1.1 =VAL:a@2.3 -SEQ@3.3 =VAL:b@6.7 -MAP@7.7"},
  });
}

TEST(FlowCollection, NodeProperties) {
  check_events({
      {"[!!str]", "+SEQ[]@0.0 =VAL<tag:yaml.org,2002:str>:@6.6 -SEQ@6.6"},
      {"[a, &x]", "+SEQ[]@0.0 =VAL:a@1.2 =VAL&x:@6.6 -SEQ@6.6"},
      {"[&x , a]", "+SEQ[]@0.0 =VAL&x:@6.6 =VAL:a@6.7 -SEQ@7.7"},
      // properties alone before "," in a mapping: an empty key with an empty value
      {"{!!str , a}",
       "+MAP{}@0.0 =VAL<tag:yaml.org,2002:str>:@9.9 =VAL:@9.9 =VAL:a@9.10 =VAL:@10.10 -MAP@10.10"},
      {"{[&x]: b}", "+MAP{}@0.0 +SEQ[]@1.1 =VAL&x:@4.4 -SEQ@4.4 =VAL:b@7.8 -MAP@8.8"},
      {"{a: !!str}", "+MAP{}@0.0 =VAL:a@1.2 =VAL<tag:yaml.org,2002:str>:@9.9 -MAP@9.9"},
      {"[!!str : a]",
       "+SEQ[]@0.0 +MAP{}@7.7 =VAL<tag:yaml.org,2002:str>:@7.7 =VAL:a@9.10 -MAP@10.10 -SEQ@10.10"},
      {"[&a !t x, !<tag:u> 'y']", "+SEQ[]@0.0 =VAL&a<!t>:x@7.8 =VAL<tag:u>'y@19.22 -SEQ@22.22"},
      // a verbatim tag ends at its '>': an indicator may follow it directly
      {"[!<t:x>]", "+SEQ[]@0.0 =VAL<t:x>:@7.7 -SEQ@7.7"},
      {"[!<t:x>, a]", "+SEQ[]@0.0 =VAL<t:x>:@9.9 =VAL:a@9.10 -SEQ@10.10"},
      {"{!<t:x>: a}", "+MAP{}@0.0 =VAL<t:x>:@7.7 =VAL:a@9.10 -MAP@10.10"},
      {"{a: !<t:x>}", "+MAP{}@0.0 =VAL:a@1.2 =VAL<t:x>:@10.10 -MAP@10.10"},
      {"[!<t:x>: a]", "+SEQ[]@0.0 +MAP{}@7.7 =VAL<t:x>:@7.7 =VAL:a@9.10 -MAP@10.10 -SEQ@10.10"},
      {"{&k a: &v [b]}",
       "+MAP{}@0.0 =VAL&k:a@4.5 +SEQ[]&v@10.10 =VAL:b@11.12 -SEQ@12.12 -MAP@13.13"},
  });
  // Properties pending in the record belong to the outermost collection, whatever their state.
  const Outcome out = call_handler("[a]", {}, [](EventIter& it) {
    it.pending_anchor = PendingAnchor{PropertyState::Standalone, Span{10, 12}, "x"};
    it.pending_tag = PendingTag{PropertyState::Inline, Span{13, 15}, MaybeOwnedText::of_view("!t")};
  });
  EXPECT_EQ(out.events, "+SEQ[]&x<!t>@0.0 =VAL:a@1.2 -SEQ@2.2");
}

TEST(FlowCollection, CommentsInsideReachTheQueue) {
  check_events({
      {"[a # c\n]", "+SEQ[]@0.0 =VAL:a@1.2 # c@3.6 -SEQ@7.7"},
      {"[a, # one\n # two\n b]",
       "+SEQ[]@0.0 =VAL:a@1.2 # one@4.9 # two@11.16 =VAL:b@18.19 -SEQ@19.19"},
      {"{a: 1, #x\n}", "+MAP{}@0.0 =VAL:a@1.2 =VAL:1@4.5 #x@7.9 -MAP@10.10"},
      {"[\"a\" # c\n]", "+SEQ[]@0.0 =VAL\"a@1.4 # c@5.8 -SEQ@9.9"},
      // "#" inside plain text is no comment
      {"[a#b]", "+SEQ[]@0.0 =VAL:a#b@1.4 -SEQ@4.4"},
  });
}

TEST(FlowCollection, RecordAndLexerAfterTheCall) {
  struct Case {
    std::string text;
    std::vector<CollectionEntry> stack;
    std::string events;
    bool root_complete;
    std::string stack_after;
    std::string next_line;
  };
  const std::vector<Case> cases = {
      // a root collection completes the root; the line is taken
      {"[a]\nb\n", {}, "+SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2", true, "", "b@4"},
      // a comment after it comes back as a line of its own
      {"[a] # c\n", {}, "+SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2", true, "", " # c@3"},
      // a key: a block mapping is opened for it, the ":" line comes back
      {"[a]: b\n", {}, "+MAP@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2", false, "M0/1", ": b@3"},
      // blanks before the ":" (tabs too) only separate it from the key: the line comes back
      // from the ":"
      {"[a] : b\n", {}, "+MAP@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2", false, "M0/1", ": b@4"},
      {"[a]\t : b\n", {}, "+MAP@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2", false, "M0/1", ": b@5"},
      // the next key of a mapping that awaits one at that indentation
      {"[a]: b\n",
       {{CollectionKind::Mapping, 0, 1, 0}},
       "+SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2",
       false,
       "M0/1",
       ": b@3"},
      // a value completes the entry of the mapping
      {"  [a]\n",
       {{CollectionKind::Mapping, 1, 1, 0}},
       "+SEQ[]@2.2 =VAL:a@3.4 -SEQ@4.4",
       false,
       "M0/0",
       ""},
      // after a key without a value: the missing value first, then the next key
      {"[a]: b\n",
       {{CollectionKind::Mapping, 1, 1, 0}},
       "=VAL:@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2",
       false,
       "M0/1",
       ": b@3"},
      // a sequence at its parent key's indentation ends at the parent's next key
      {"[a]: b\n",
       {{CollectionKind::Mapping, 1, 1, 0}, {CollectionKind::Sequence, 1, 0, 0}},
       "-SEQ@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2",
       false,
       "M0/1",
       ": b@3"},
      // a nested key inside a sequence entry opens its own mapping
      {"  [a]: b\n",
       {{CollectionKind::Sequence, 0, 0, 0}},
       "+MAP@0.0 +SEQ[]@2.2 =VAL:a@3.4 -SEQ@4.4",
       false,
       "S0/1 M2/1",
       ": b@5"},
  };
  for (const auto& c : cases) {
    const Outcome out = call_handler(c.text, c.stack);
    const std::string name =
        testing::PrintToString(c.text) + " stack " + std::to_string(c.stack.size());
    EXPECT_EQ(out.error, "") << name;
    EXPECT_EQ(out.events, c.events) << name;
    EXPECT_EQ(out.root_complete, c.root_complete) << name;
    EXPECT_EQ(out.stack, c.stack_after) << name;
    EXPECT_EQ(out.next_line, c.next_line) << name;
  }
}

TEST(FlowCollection, KeyTakesReservedCollectionPropertiesAndIndent) {
  const Outcome out = call_handler("[a]: b\n", {}, [](EventIter& it) {
    it.collection_anchor.emplace("m", Span{20, 22});
    it.collection_tag = MaybeOwnedText::of_view("!t");
    it.collection_tag_loc = Span{23, 25};
    it.inline_mapping_indent = 4;
  });
  EXPECT_EQ(out.events, "+MAP&m<!t>@0.0 +SEQ[]@0.0 =VAL:a@1.2 -SEQ@2.2");
  EXPECT_EQ(out.stack, "M4/1");
}

TEST(FlowCollection, DedentClosesDeeperCollectionsFirst) {
  // The line is less indented than the open mapping: that mapping ends, nothing else is read.
  const Outcome out = call_handler(
      "[c]: 2\n", {{CollectionKind::Mapping, 1, 1, 0}, {CollectionKind::Mapping, 0, 1, 2}});
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.events, "-MAP@0.0");
  EXPECT_EQ(out.stack, "M0/0");
  EXPECT_EQ(out.next_line, "[c]: 2@0");
  // Closing the last open collection completes the root.
  const Outcome root = call_handler("[c]\n", {{CollectionKind::Mapping, 0, 1, 2}});
  EXPECT_EQ(root.events, "-MAP@0.0");
  EXPECT_TRUE(root.root_complete);
}

struct ErrorCase {
  std::string text;
  std::string error;
  std::vector<CollectionEntry> stack = {};
};

void check_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    const Outcome out = call_handler(c.text, c.stack);
    EXPECT_EQ(out.error, c.error) << testing::PrintToString(c.text);
    EXPECT_TRUE(out.done) << testing::PrintToString(c.text);
    // No event of a failed collection reaches the queue.
    EXPECT_EQ(out.events, "") << testing::PrintToString(c.text);
  }
}

const std::vector<CollectionEntry> value_of_key_at_0 = {{CollectionKind::Mapping, 1, 1, 0}};

TEST(FlowCollection, ErrorSites) {
  check_errors({
      {"[a\n---\n]", "document marker is not allowed inside a flow collection @3/2/0"},
      {"[a\n...", "document marker is not allowed inside a flow collection @3/2/0"},
      // A tab does not indent: inside a block collection the line lacks its spaces.
      {"[a,\n\tb]", "flow collection continuation line is not indented enough @4/2/0",
       value_of_key_at_0},
      {"[a,\nb]", "flow collection continuation line is not indented enough @4/2/0",
       value_of_key_at_0},
      {"[\"a\"\nb]", "flow collection continuation line is not indented enough @5/2/0",
       value_of_key_at_0},
      {"[a", "unterminated flow collection: unexpected end of input @2/1/2"},
      {"[a,\n", "unterminated flow collection: unexpected end of input @4/2/0"},
      {"{a: [b]\n", "unterminated flow collection: unexpected end of input @8/2/0"},
      {"[\"a\"\n", "unterminated flow collection: unexpected end of input @5/2/0"},
      {"[\"a\"\r\n", "unterminated flow collection: unexpected end of input @6/2/0"},
      {"[a}", "expected ']' to close flow sequence, found '}' @2/1/2"},
      {"{a]", "expected '}' to close flow mapping, found ']' @2/1/2"},
      {"[,a]", "invalid leading comma in flow collection @1/1/1"},
      {"{ , a}", "invalid leading comma in flow collection @2/1/2"},
      {"[a,,b]", "invalid empty entry: consecutive commas in flow collection @3/1/3"},
      {"[a, \t,b]", "invalid empty entry: consecutive commas in flow collection @5/1/5"},
      {"[a\n: b]", "single-pair mapping key in a flow sequence must be on a single line @3/2/0"},
      // the key's properties and a multi-line key count too (each was read as a pair)
      {"[&a\n b: c]", "single-pair mapping key in a flow sequence must be on a single line @6/2/2"},
      {"[\"a\n b\": c]",
       "single-pair mapping key in a flow sequence must be on a single line @7/2/3"},
      {"[[a,\n b]: c]",
       "single-pair mapping key in a flow sequence must be on a single line @8/2/3"},
      {"[!a !b x]", "a node may not have more than one tag @4/1/4"},
      {"[!<tag:x>y]", "tag must be separated from node content by whitespace @1/1/1"},
      {"[!<tag:x>:y]", "tag must be separated from node content by whitespace @1/1/1"},
      {"[&a &b x]", "a node may not have more than one anchor @4/1/4"},
      {"[!a *x]", "alias node cannot have a tag property @4/1/4"},
      {"[&a *x]", "alias node cannot have an anchor property @4/1/4"},
      {"[a, - b]", "block sequence entry '-' is not allowed inside a flow collection @4/1/4"},
      {"[-]", "invalid character '-' inside flow collection @1/1/1"},
      {"[>]", "block scalar indicator '>' is not allowed inside a flow collection @1/1/1"},
      {"{a: |}", "block scalar indicator '|' is not allowed inside a flow collection @4/1/4"},
      {"[%x]", "indicator '%' inside flow collection is not yet supported @1/1/1"},
      {"[@x]", "indicator '@' inside flow collection is not yet supported @1/1/1"},
      {"[`x]", "indicator '`' inside flow collection is not yet supported @1/1/1"},
      {"[a,#b]", "invalid character '#' inside flow collection @3/1/3"},
      {"[\"a\"#b]", "invalid character '#' inside flow collection @4/1/4"},
      {"[?,]", "invalid character '?' inside flow collection @1/1/1"},
      {"[a, :[b]]", "invalid character ':' inside flow collection @4/1/4"},
      {"[\x01]", "invalid character '\\u{1}' inside flow collection @1/1/1"},
      {"[\xC3\xA9 \xEF\xBB\xBF]", "invalid character '\\u{feff}' inside flow collection @4/1/3"},
      {"[a]#c", "comment requires at least one space before '#' @3/1/3"},
      // after a collection that is a block node only a comment or a value indicator may follow
      {"[a]:b", "unexpected content after flow collection @3/1/3"},
      {"[a] b", "unexpected content after flow collection @4/1/4", value_of_key_at_0},
      {"{a: 1}x", "unexpected content after flow collection @6/1/6", value_of_key_at_0},
      {"[a,\n b]: c",
       "multi-line flow collection cannot be used as an implicit mapping key @7/2/3"},
      {"{\"a\n\": b}: c",
       "multi-line flow collection cannot be used as an implicit mapping key @9/2/5"},
      // scanner errors pass through unchanged
      {"['a", "unterminated single-quoted scalar @1/1/1"},
      {"[&]", "anchor name must not be empty @1/1/1"},
      {"[!e!x a]", "undefined tag handle: !e! @1/1/1"},
  });
}

TEST(FlowCollection, MissingCommas) {
  check_errors({
      {"[\"a\" \"b\"]", "missing comma between flow sequence entries @5/1/5"},
      {"{\"a\" \"b\"}", "missing comma between flow mapping entries @5/1/5"},
      {"['a' b]", "missing comma between flow sequence entries @5/1/5"},
      {"[a, 'b' 'c']", "missing comma between flow sequence entries @8/1/8"},
      {"[*a b]", "missing comma between flow sequence entries @4/1/4"},
      {"[[a] [b]]", "missing comma between flow sequence entries @5/1/5"},
      {"['a' &x b]", "missing comma between flow sequence entries @5/1/5"},
      {"{a: 'b' c}", "missing comma between flow mapping entries @8/1/8"},
      {"{a [b]}", "missing comma between flow mapping entries @3/1/3"},
      // a comment ends a plain scalar: the next line's text is a new node
      {"[a # c\n b]", "missing comma between flow sequence entries @8/2/1"},
      {"{a # c\n b: 1}", "missing comma between flow mapping entries @8/2/1"},
      // a plain scalar went on to the line that was meant as the next entry: the "," is missing
      // where that line's text begins ("[a\n b: c]" was read as the pair "a b: c")
      {"[a\n b: c]", "missing comma between flow sequence entries @4/2/1"},
      {"{a: b\n c: d}", "missing comma between flow mapping entries @7/2/1"},
      {"{a: b\n c\n  d: e}", "missing comma between flow mapping entries @11/3/2"},
      // "?" only opens an entry (each of these was read as if the "?" were not there), and a
      // "," ends what it opened (a later multi-line key was let through)
      {"{a: ? b}", "invalid character '?' inside flow collection @4/1/4"},
      {"[a: ? b]", "invalid character '?' inside flow collection @4/1/4"},
      {"[? ? a]", "invalid character '?' inside flow collection @3/1/3"},
      {"[&x ? a: b]", "invalid character '?' inside flow collection @4/1/4"},
      {"[? a: ? b]", "invalid character '?' inside flow collection @6/1/6"},
      {"[? a, b\n c: d]", "missing comma between flow sequence entries @9/2/1"},
      // a second ":" in one entry would leave the mapping without balance
      {"[a: b: c]", "invalid character ':' inside flow collection @5/1/5"},
      {"{a: b: c}", "invalid character ':' inside flow collection @5/1/5"},
  });
}

TEST(FlowCollection, ImplicitKeyLength) {
  const auto seq_key = [](const std::string& key) { return "[" + key + ": v]"; };
  const std::string k1024(1024, 'k');
  EXPECT_EQ(call_handler(seq_key(k1024)).error, "");
  EXPECT_EQ(call_handler(seq_key(k1024 + "k")).error,
            "implicit flow key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "7.4.3) @1026/1/1026");
  // Characters, not bytes.
  std::string wide;
  for (int i = 0; i < 1024; ++i)
    wide += "\xC3\xA9";
  EXPECT_EQ(call_handler("{" + wide + ": v}").error, "");
  EXPECT_EQ(call_handler("{" + wide + "x: v}").error,
            "implicit flow key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
            "7.4.3) @2050/1/1026");
  // A quoted key counts from its quote; the key ends where its ":" stands.
  EXPECT_EQ(call_handler("{\"" + std::string(1022, 'q') + "\": v}").error, "");
  EXPECT_NE(call_handler("{\"" + std::string(1023, 'q') + "\": v}").error, "");
  // A collection key counts from its own bracket, not from the scalars inside it.
  EXPECT_EQ(call_handler("{[" + std::string(1022, 'c') + "]: v}").error, "");
  EXPECT_NE(call_handler("{[" + std::string(1023, 'c') + "]: v}").error, "");
  // Explicit keys have no limit.
  EXPECT_EQ(call_handler("{? " + k1024 + "k : v}").error, "");
  // Every key counts from its own start: many short non-scalar keys pass.
  std::string many = "{";
  for (int i = 0; i < 5000; ++i)
    many += "[]: 1, {}: 2, *a : 3, ";
  many += "x: y}";
  const Outcome out = call_handler(many);
  EXPECT_EQ(out.error, "");
}

TEST(FlowCollection, NestingLimit) {
  const auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_EQ(call_handler(nested(max_open_collections)).error, "");
  EXPECT_EQ(call_handler(nested(max_open_collections + 1)).error,
            "collection nesting depth exceeds limit @512/1/512");
  // Block and flow collections count together.
  const std::vector<CollectionEntry> blocks(max_open_collections - 1,
                                            CollectionEntry{CollectionKind::Sequence, 0, 0, 0});
  EXPECT_EQ(call_handler(" [a]", blocks).error, "");
  EXPECT_EQ(call_handler(" [[a]]", blocks).error, "collection nesting depth exceeds limit @2/1/2");
  EXPECT_EQ(max_open_collections, 512u);
  EXPECT_EQ(event_iter::flow::max_implicit_key_chars, 1024u);
}

TEST(FlowCollection, ContinuationIndentation) {
  // Under a block mapping at indent 0 a continuation line needs one space; at the top level none.
  // (The value itself stands deeper than its key.)
  EXPECT_EQ(call_handler(" [a,\n b]", value_of_key_at_0).error, "");
  EXPECT_EQ(call_handler("[a,\nb]").error, "");
  EXPECT_EQ(call_handler("[a,\n\n]", value_of_key_at_0).error,
            "flow collection continuation line is not indented enough @5/3/0");
  // Blank lines and lines of white space are never too shallow.
  EXPECT_EQ(call_handler(" [a,\n\n \xC2\xA0\n b]", value_of_key_at_0).error, "");
  // A tab before a bracket is allowed, before other text not.
  EXPECT_EQ(call_handler("[[a],\n\t[b]]").error, "");
  EXPECT_EQ(call_handler("[a,\n\t]").error, "");
}

TEST(FlowCollection, LargeCollectionIsLinear) {
  // Many entries over many lines: one pass, views into the source for one-line scalars.
  std::string text = "[";
  for (int i = 0; i < 20000; ++i)
    text += "\"k\": v, w x,\n";
  text += "]";
  const Outcome out = call_handler(text);
  EXPECT_EQ(out.error, "");
}

// --- end to end ----------------------------------------------------------------------------

// All events of `text` (comments included) without spans, then the error if any; and the most
// events the queue held after any item was taken. At most `cap` items are read.
struct LargeStream {
  std::string events;
  std::size_t most_queued = 0;
};

LargeStream large_stream(std::string_view text, std::size_t cap = SIZE_MAX) {
  EventIter it = parse_events(text);
  LargeStream out;
  for (std::size_t n = 0; n < cap; ++n) {
    auto item = it.next();
    if (!item)
      break;
    out.most_queued = std::max(out.most_queued, it.queue.size());
    if (auto* error = std::get_if<Error>(&*item)) {
      out.events += " ! " + error_text(*error);
      break;
    }
    const auto& [event, span] = std::get<EventItem>(*item);
    std::string t = token(event, span);
    t.erase(t.rfind('@'));
    if (t == "+STR" || t == "-STR" || t == "+DOC" || t == "-DOC")
      continue;
    if (!out.events.empty())
      out.events += ' ';
    out.events += t;
  }
  return out;
}

// The stream of a small text (read up to 100,000 items).
std::string stream(std::string_view text) { return large_stream(text, 100000).events; }

TEST(FlowCollectionStream, InsideAndAroundBlockCollections) {
  struct Case {
    std::string text;
    std::string events;
  };
  const std::vector<Case> cases = {
      {"[a, b]\n", "+SEQ[] =VAL:a =VAL:b -SEQ"},
      {"k: [a,\n b]\n", "+MAP =VAL:k +SEQ[] =VAL:a =VAL:b -SEQ -MAP"},
      {"- {a: 1}\n- [b]\n", "+SEQ +MAP{} =VAL:a =VAL:1 -MAP +SEQ[] =VAL:b -SEQ -SEQ"},
      {"[a]: b\n", "+MAP +SEQ[] =VAL:a -SEQ =VAL:b -MAP"},
      {"[a]: 1\n[b]: 2\n", "+MAP +SEQ[] =VAL:a -SEQ =VAL:1 +SEQ[] =VAL:b -SEQ =VAL:2 -MAP"},
      {"a: 1\n[b]: 2\n", "+MAP =VAL:a =VAL:1 +SEQ[] =VAL:b -SEQ =VAL:2 -MAP"},
      // a flow key at a dedent closes the deeper mapping first
      {"a:\n  b: 1\n[c]: 2\n",
       "+MAP =VAL:a +MAP =VAL:b =VAL:1 -MAP +SEQ[] =VAL:c -SEQ =VAL:2 -MAP"},
      {"a:\n[b]: c\n", "+MAP =VAL:a =VAL: +SEQ[] =VAL:b -SEQ =VAL:c -MAP"},
      {"k:\n- a\n[b]: c\n", "+MAP =VAL:k +SEQ =VAL:a -SEQ +SEQ[] =VAL:b -SEQ =VAL:c -MAP"},
      // comments inside and after reach the stream
      {"[a, # one\n b] # two\n", "+SEQ[] =VAL:a # one =VAL:b -SEQ # two"},
      {"k: {a: 1} # c\n", "+MAP =VAL:k +MAP{} =VAL:a =VAL:1 -MAP # c -MAP"},
      {"&a [b]\n", "+SEQ[]&a =VAL:b -SEQ"},
      {"--- [a]\n", "+DOC--- +SEQ[] =VAL:a -SEQ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stream(c.text), c.events) << testing::PrintToString(c.text);
}

TEST(FlowCollectionStream, IndentationErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"k: [a,\nb]\n", "flow collection continuation line is not indented enough @7/2/0"},
      {"- a\n[b]\n", "invalid content at block sequence indent level: expected '- ' @4/2/0"},
      {"a: 'x'\n  [b]\n", "unexpected indented content after mapping value @7/2/0"},
      {"a: 1\n  [b]: 2\n",
       "wrong indentation: mapping key is more indented than the enclosing mapping @7/2/2"},
      {"a:\n  b: 1\n[c]\n",
       "invalid content at block mapping indent level: expected mapping key @10/3/0"},
      {"  a: 1\n[b]\n", "unexpected content after document root node @7/2/0"},
      {"[a]\n[b]\n", "unexpected content after document root node @4/2/0"},
  };
  for (const auto& c : cases) {
    const std::string out = stream(c.text);
    const auto bang = out.find(" ! ");
    EXPECT_EQ(bang == std::string::npos ? "" : out.substr(bang + 3), c.error)
        << testing::PrintToString(c.text) << " -> " << out;
  }
}

// --- large collections: handed out in chunks -----------------------------------------------

// `n` copies of `entry` between `head` and `tail`.
std::string repeated(std::string_view head, std::string_view entry, int n, std::string_view tail) {
  std::string out(head);
  for (int i = 0; i < n; ++i)
    out += entry;
  out += tail;
  return out;
}

TEST(FlowCollectionStream, LargeCollectionsComeOutInChunksWithTheSameEvents) {
  using event_iter::flow::release_events;
  EXPECT_EQ(release_events, 1024u);
  struct Case {
    std::string name;
    std::string text;
    std::string events;
    bool bounded; ///< the queue stays small; false where the whole collection must wait
  };
  constexpr int n = 3000; // a few times the chunk size, over lines and events
  const std::vector<Case> cases = {
      {"JSON-like objects, one per line",
       repeated("[\n", " {\"id\": 1, \"tags\": [a, b]},\n", n, "]\n"),
       repeated("+SEQ[]", " +MAP{} =VAL\"id =VAL:1 =VAL\"tags +SEQ[] =VAL:a =VAL:b -SEQ -MAP", n,
                " -SEQ"),
       true},
      // each scalar goes on on the next line, after the chunk may have ended
      {"plain scalars over two lines", repeated("[\n", "x\n y,\n", n, "]\n"),
       repeated("+SEQ[]", " =VAL:x y", n, " -SEQ"), true},
      // each entry becomes a single-pair mapping only at its ":", whose start goes before the key
      {"single-pair entries", repeated("[\n", "a\n, [b]: c,\n", n, "]\n"),
       repeated("+SEQ[]", " =VAL:a +MAP{} +SEQ[] =VAL:b -SEQ =VAL:c -MAP", n, " -SEQ"), true},
      // on one line the collection may still turn out to be a key: it is held until its ":",
      // where a key this long is refused (an implicit key holds at most 1024 characters)
      {"one-line key", repeated("[", "a, ", n, "a]: v\n"),
       " ! implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
       "8.2.2) @9003/1/9003",
       true},
      // a one-line JSON document: nothing after the last bracket can make it a key
      {"one-line JSON-like document",
       repeated("{\"items\": [", "{\"id\": 1, \"tags\": [a, b]}, ", n, "{}]} # end\n"),
       repeated("+MAP{} =VAL\"items +SEQ[]",
                " +MAP{} =VAL\"id =VAL:1 =VAL\"tags +SEQ[] =VAL:a =VAL:b -SEQ -MAP", n,
                " +MAP{} -MAP -SEQ -MAP # end"),
       true},
      // a ":" after a bracket early on the line (a flow key inside) is behind the scan once the
      // chunk is full; escaped scalars leave the rest of their line as a line of its own
      {"one-line, flow key and escapes first", repeated("[{[k]: v}, \"\\x41\", ", "a, ", n, "a]\n"),
       repeated("+SEQ[] +MAP{} +SEQ[] =VAL:k -SEQ =VAL:v -MAP =VAL\"A", " =VAL:a", n + 1, " -SEQ"),
       true},
      // the value of a block mapping's key: held while a ":" further on might make it a key
      {"one-line value, then a flow key at its end", repeated("k: [", "a, ", n, "{[x]: y}]\n"),
       repeated("+MAP =VAL:k +SEQ[]", " =VAL:a", n,
                " +MAP{} +SEQ[] =VAL:x -SEQ =VAL:y -MAP -SEQ -MAP"),
       false},
  };
  for (const auto& c : cases) {
    const LargeStream out = large_stream(c.text);
    EXPECT_EQ(out.events, c.events) << c.name;
    if (c.bounded) {
      // Twice the chunk before a stop, and the few events of the entry kept back at it.
      EXPECT_LE(out.most_queued, 2 * release_events + 16) << c.name;
    } else {
      EXPECT_GT(out.most_queued, 2 * release_events) << c.name;
    }
  }
}

TEST(FlowCollectionStream, AFailedCollectionLeavesEventsOnlyOnceItWasHandedOutInChunks) {
  // Small: nothing of the collection comes out before its error.
  EXPECT_EQ(large_stream(repeated("[\n", "a,\n", 100, "}\n")).events,
            " ! expected ']' to close flow sequence, found '}' @302/102/0");
  // Large: the events handed out before the error stay handed out; the rest are taken back.
  const LargeStream out = large_stream(repeated("[\n", "a,\n", 3000, "}\n"));
  EXPECT_EQ(out.events.substr(0, 13), "+SEQ[] =VAL:a");
  const std::string error = " ! expected ']' to close flow sequence, found '}' @9002/3002/0";
  ASSERT_GE(out.events.size(), error.size());
  EXPECT_EQ(out.events.substr(out.events.size() - error.size()), error);
  EXPECT_LT(out.events.size(), repeated("+SEQ[]", " =VAL:a", 3000, "").size() + error.size());
  // The same on one line.
  const LargeStream one_line = large_stream(repeated("[", "a, ", 3000, "}\n"));
  EXPECT_EQ(one_line.events.substr(0, 13), "+SEQ[] =VAL:a");
  const std::string one_line_error =
      " ! expected ']' to close flow sequence, found '}' @9001/1/9001";
  ASSERT_GE(one_line.events.size(), one_line_error.size());
  EXPECT_EQ(one_line.events.substr(one_line.events.size() - one_line_error.size()), one_line_error);
  EXPECT_LE(one_line.most_queued, 2 * event_iter::flow::release_events + 16);
}

} // namespace
