// The iterator record's shared routines: the implicit-key line scans, closing open block
// collections, and event properties.
#include "event_iter/line_mapping.hpp"
#include "event_iter/state.hpp"
#include "yaml_parser/event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yaml_parser;
namespace lm = yaml_parser::event_iter::line_mapping;

namespace {

// Each expected offset is the byte index of the first ":" that ends a key, meaning one with a
// blank or the end of the text after it. So "a:b: c" gives 3, because the colon at 1 is followed
// by "b", and a two-byte character before the colon gives 2.
TEST(LineMapping, FindValueIndicatorOffset) {
  struct Case {
    std::string text;
    std::optional<std::size_t> offset;
  };
  // No offset does not prove there is no key: "&a b: c" holds one, but text that begins with a
  // property, a flow bracket or a tab is left to other checks.
  const std::vector<Case> cases = {
      {"a: b", 1},
      {"a:b", std::nullopt},
      {"\"a: b\": c", 6},
      {"a #: b", std::nullopt},
      {"[a]: b", std::nullopt},
      {"a:", 1},
      {"", std::nullopt},
      {"'it''s': x", 7},
      {"\"a\\\": b\": c", 8},
      {"\"open: x", std::nullopt},
      {"a:b: c", 3},
      {"a#b: c", 3},
      {"#a: b", std::nullopt},
      {"\"x\"#: y", 4},
      {"a:\tb", 1},
      {"url: http://x", 3},
      {"\ta: b", std::nullopt},
      {"&a b: c", std::nullopt},
      {"- a: b", 3},
      {"\xC3\xA9: x", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lm::find_value_indicator_offset(c.text), c.offset) << c.text;
  }
}

TEST(LineMapping, BlockIndicatorAndPropertyKeys) {
  // The argument is the text after the tab, not the whole line. An indicator counts only before a
  // blank or the end, so "-x" is refused, while an implicit key such as "k: v" counts too.
  EXPECT_TRUE(lm::is_tab_indented_block_indicator("-"));
  EXPECT_TRUE(lm::is_tab_indented_block_indicator("- x"));
  EXPECT_TRUE(lm::is_tab_indented_block_indicator("?\tx"));
  EXPECT_FALSE(lm::is_tab_indented_block_indicator("-x"));
  EXPECT_TRUE(lm::is_tab_indented_block_indicator("k: v"));
  EXPECT_FALSE(lm::is_tab_indented_block_indicator("plain"));

  // Properties and the blanks around them are skipped first, and the rest must hold a key: "key:
  // v" does, "[x]" and an empty rest do not.
  EXPECT_TRUE(lm::inline_contains_mapping_key("&a !t key: v"));
  EXPECT_FALSE(lm::inline_contains_mapping_key("&a [x]"));
  EXPECT_FALSE(lm::inline_contains_mapping_key("&a !t"));
  EXPECT_TRUE(lm::inline_contains_mapping_key("!t \t &a k:"));
  EXPECT_FALSE(lm::inline_contains_mapping_key("  "));
}

TEST(EventMeta, AbsentWithoutAnchorOrTag) {
  // Spans alone do not make a record; an anchor or a tag must be present.
  EXPECT_EQ(event::make_meta(std::nullopt, Span{1, 2}, std::nullopt, Span{3, 4}), nullptr);
  auto meta = event::make_meta("a", Span{0, 2}, std::nullopt, std::nullopt);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->anchor, "a");
  EXPECT_EQ(meta->anchor_loc, (Span{0, 2}));
  EXPECT_FALSE(meta->tag);
}

// A compact picture of the queue: one token per event.
std::string queue_text(const EventIter& it) {
  std::string out;
  for (const auto& [event, span] : it.queue) {
    if (!out.empty())
      out += ' ';
    if (const auto* s = event.get<Event::Scalar>()) {
      out += "=VAL";
      if (s->meta && s->meta->anchor)
        out += "&" + std::string(*s->meta->anchor);
    } else if (event.is<Event::SequenceEnd>()) {
      out += "-SEQ";
    } else if (event.is<Event::MappingEnd>()) {
      out += "-MAP";
    } else if (const auto* c = event.get<Event::Comment>()) {
      out += "#" + std::string(c->text);
    }
    // Added for every event, so a kind not named above still shows as a bare "@start.end".
    out += "@" + std::to_string(span.start) + "." + std::to_string(span.end);
  }
  return out;
}

TEST(EventIterBase, ClosingQueuesMissingNodes) {
  {
    // the dangling entry "- &a"
    EventIter it("");
    // The braces give kind, phase, has_entry and indent. A sequence in phase 0 still lacks its
    // entry's node; a mapping awaits a key in phase 0 and a value in phase 1.
    it.stack.push_back({CollectionKind::Sequence, 0, 0, 0});
    it.pending_anchor = PendingAnchor{PropertyState::Inline, Span{2, 4}, "a"};
    it.close_all_collections(5);
    // The empty scalar takes the anchor but sits at the closing position 5, not at the anchor's
    // span 2 to 4.
    EXPECT_EQ(queue_text(it), "=VAL&a@5.5 -SEQ@5.5");
    EXPECT_FALSE(it.pending_anchor);
  }
  {
    // a mapping awaiting a value; its parent mapping then awaits a key again
    EventIter it("");
    it.stack.push_back({CollectionKind::Mapping, 1, 1, 0});
    it.stack.push_back({CollectionKind::Mapping, 1, 1, 2});
    // Only the inner mapping, at indent 2, reaches column 1. Its end completes the outer one's
    // value, hence phase 0 there.
    it.close_collections_at_or_above(1, 9);
    EXPECT_EQ(queue_text(it), "=VAL@9.9 -MAP@9.9");
    ASSERT_EQ(it.stack.size(), 1u);
    EXPECT_EQ(it.stack[0].phase, 0);
  }
  {
    // an explicit key left open without content: an empty key and an empty value
    EventIter it("");
    it.stack.push_back({CollectionKind::Mapping, 0, 0, 0});
    // Without this mark, a mapping in phase 0 owes nothing and closes with its end event alone.
    it.explicit_key_indent = 0;
    it.close_all_collections(3);
    EXPECT_EQ(queue_text(it), "=VAL@3.3 =VAL@3.3 -MAP@3.3");
    EXPECT_FALSE(it.explicit_key_indent);
  }
  {
    // a collection closed as an explicit key completes that key
    EventIter it("");
    it.stack.push_back({CollectionKind::Mapping, 0, 0, 0});
    it.stack.push_back({CollectionKind::Sequence, 1, 0, 2});
    it.explicit_key_indent = 0;
    it.close_collections_at_or_above(1, 7);
    EXPECT_EQ(queue_text(it), "-SEQ@7.7");
    // The closed sequence was the key, so the mapping moves on to await a value.
    EXPECT_EQ(it.stack[0].phase, 1);
    EXPECT_EQ(it.stack[0].has_entry, 1);
    EXPECT_FALSE(it.explicit_key_indent);
  }
  {
    // closing stops at the first collection indented less than the column
    EventIter it("");
    it.stack.push_back({CollectionKind::Sequence, 0, 0, 0});
    it.stack.push_back({CollectionKind::Mapping, 0, 1, 4});
    it.close_collections_at_or_above(3, 1);
    EXPECT_EQ(queue_text(it), "-MAP@1.1");
    ASSERT_EQ(it.stack.size(), 1u);
    // The closed mapping was the entry's node, so the sequence no longer lacks one.
    EXPECT_EQ(it.stack[0].phase, 1);
  }
}

TEST(EventIterBase, DrainTrailingComment) {
  EventIter it("a # c");
  it.drain_trailing_comment();
  // The constructor's text is not scanned here; only a comment already pending in the lexer is
  // queued.
  EXPECT_TRUE(it.queue.empty());
  it.lexer.pending_comment = CommentToken{" c", Span{2, 5}};
  it.drain_trailing_comment();
  EXPECT_EQ(queue_text(it), "# c@2.5");
  EXPECT_FALSE(it.lexer.pending_comment);
}

} // namespace
