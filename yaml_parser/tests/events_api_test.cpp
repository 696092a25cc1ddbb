// The public event stream is the internal one behind a pointer: the same events, spans and
// errors for the same text, nothing after the end, and a moved-from stream that is over.
#include "yaml_parser/events.hpp"

#include "event_iter/parse_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yaml_parser;

namespace {

// Kind index, span and (for errors) message and offset of every item, in order.
template <class Stream> std::vector<std::string> items(Stream& stream) {
  std::vector<std::string> out;
  while (auto item = stream.next()) {
    if (const auto* error = std::get_if<Error>(&*item)) {
      out.push_back("error " + error->message + " @" + std::to_string(error->pos.byte_offset));
      continue;
    }
    const auto& [event, span] = std::get<EventItem>(*item);
    out.push_back(std::to_string(event.kind.index()) + "@" + std::to_string(span.start) + "." +
                  std::to_string(span.end));
  }
  return out;
}

TEST(EventsApi, SameItemsAsTheInternalStream) {
  const char* const texts[] = {
      "",
      "# only a comment\n",
      "key: value # note\n",
      "a: &x !t 1\nb: *x\nc: |\n  text\n",
      "--- # first\n[a, {b: c}]\n...\n# between\n---\n- x\n",
      "a: 1\n b: 2\n",        // an error in the middle
      "a: \"open\n",          // an unterminated quote
      "\xff\xfe: bad utf8\n", // not UTF-8: one error
  };
  for (const char* text : texts) {
    EventIter internal = parse_events(text);
    EventStream stream(text);
    EXPECT_EQ(items(stream), items(internal)) << text;
    EXPECT_FALSE(stream.next()) << "a finished stream stays finished: " << text;
  }
}

TEST(EventsApi, CommentSpansCoverTheHashAndTheTextUpToTheLineEnd) {
  const std::string text = "a: 1 # note\r\n# own line\n";
  EventStream stream(text);
  std::vector<std::string> comments;
  while (auto item = stream.next()) {
    ASSERT_TRUE(std::holds_alternative<EventItem>(*item));
    const auto& [event, span] = std::get<EventItem>(*item);
    if (event.is<Event::Comment>())
      comments.push_back(text.substr(span.start, span.end - span.start));
  }
  EXPECT_EQ(comments, (std::vector<std::string>{"# note", "# own line"}));
}

// A byte-order mark before a comment: readers of comments outside the parser get the comment,
// its span starting at the "#" right after the mark.
TEST(EventsApi, CommentAfterAByteOrderMark) {
  for (const std::string text :
       {"\xEF\xBB\xBF# keep me\n", "\xEF\xBB\xBF# keep me\nkey: value\n"}) {
    EventStream stream(text);
    std::vector<std::string> comments;
    while (auto item = stream.next()) {
      ASSERT_TRUE(std::holds_alternative<EventItem>(*item));
      const auto& [event, span] = std::get<EventItem>(*item);
      if (const auto* comment = event.get<Event::Comment>()) {
        EXPECT_EQ(span.start, 3u);
        comments.push_back(std::string(comment->text) + "|" +
                           text.substr(span.start, span.end - span.start));
      }
    }
    EXPECT_EQ(comments, (std::vector<std::string>{" keep me|# keep me"})) << text;
  }
}

TEST(EventsApi, AMovedFromStreamIsOver) {
  EventStream first("a: 1\n");
  EventStream second = std::move(first);
  EXPECT_FALSE(first.next()); // NOLINT(bugprone-use-after-move): the contract under test
  EXPECT_TRUE(second.next());
}

} // namespace
