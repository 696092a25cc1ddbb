// The event queue across segment boundaries: order, insertion in front of queued events,
// truncation, and the reset once the last event is taken.
#include "event_iter/event_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yaml_parser {
namespace {

constexpr std::size_t segment = EventQueue::segment_events;

// An event told apart by its span, which starts at `n`.
EventItem numbered(std::size_t n) {
  const auto at = static_cast<std::uint32_t>(n);
  return EventItem{Event{Event::Alias{"a"}}, Span{at, at + 1}};
}

std::vector<std::uint32_t> starts(const EventQueue& queue) {
  std::vector<std::uint32_t> out;
  for (const auto& item : queue)
    out.push_back(item.second.start);
  return out;
}

std::vector<std::uint32_t> range(std::size_t from, std::size_t to) {
  std::vector<std::uint32_t> out;
  for (std::size_t n = from; n < to; ++n)
    out.push_back(static_cast<std::uint32_t>(n));
  return out;
}

TEST(EventQueue, KeepsOrderAcrossSegments) {
  EventQueue queue;
  const std::size_t count = 2 * segment + 5;
  for (std::size_t n = 0; n < count; ++n)
    queue.push_back(numbered(n));
  EXPECT_EQ(queue.size(), count);
  EXPECT_EQ(starts(queue), range(0, count));
  EXPECT_EQ(queue.back().second.start, count - 1);
  for (std::size_t n = 0; n < segment + 1; ++n)
    queue.pop_front();
  EXPECT_EQ(queue.front().second.start, segment + 1);
  EXPECT_EQ(queue[1].second.start, segment + 2);
  EXPECT_EQ(starts(queue), range(segment + 1, count));
}

TEST(EventQueue, InsertsInFrontOfQueuedEventsAcrossASegmentEnd) {
  EventQueue queue;
  for (std::size_t n = 0; n < segment; ++n)
    queue.push_back(numbered(n));
  queue.pop_front();
  // The insertion moves the last event into a new segment.
  queue.insert(segment - 3, numbered(5000));
  std::vector<std::uint32_t> expected = range(1, segment - 2);
  expected.push_back(5000);
  for (std::uint32_t n : range(segment - 2, segment))
    expected.push_back(n);
  EXPECT_EQ(starts(queue), expected);
  queue.insert(queue.size(), numbered(6000)); // at the end: an append
  EXPECT_EQ(queue.back().second.start, 6000u);
  queue.insert(0, numbered(7000));
  EXPECT_EQ(queue.front().second.start, 7000u);
  EXPECT_EQ(queue.size(), segment + 2);
}

TEST(EventQueue, TruncatesAndResetsOnceEmpty) {
  EventQueue queue;
  for (std::size_t n = 0; n < segment + 10; ++n)
    queue.push_back(numbered(n));
  queue.pop_front();
  queue.truncate(4);
  EXPECT_EQ(starts(queue), range(1, 5));
  queue.push_back(numbered(9));
  EXPECT_EQ(starts(queue), (std::vector<std::uint32_t>{1, 2, 3, 4, 9}));
  while (!queue.empty())
    queue.pop_front();
  // Emptied: the next event is the first again, in the segments already there.
  queue.emplace_event(Span{3, 4}, Event::Alias{"x"});
  EXPECT_EQ(queue.size(), 1u);
  ASSERT_TRUE(queue.front().first.is<Event::Alias>());
  EXPECT_EQ(queue.front().first.get<Event::Alias>()->name, "x");
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.begin(), queue.end());
}

// A finished queue leaves its segments to the next one on the thread, emptied.
TEST(EventQueue, ANewQueueStartsEmptyAfterALargeOne) {
  {
    EventQueue large;
    for (std::size_t n = 0; n < 3 * segment; ++n)
      large.push_back(numbered(n % 100));
  }
  EventQueue next;
  EXPECT_TRUE(next.empty());
  next.push_back(numbered(7));
  EXPECT_EQ(starts(next), (std::vector<std::uint32_t>{7}));
}

// Events that own their texts and properties, taken out (moved) and their slots built over by the
// next appends: every event keeps what it was given, the taken ones as the new ones (a slot that
// kept or freed a taken event's parts would show here, or leak under the sanitizers).
TEST(EventQueue, BuildsNewEventsOverTakenOnes) {
  EventQueue queue;
  std::vector<EventItem> taken;
  for (std::uint32_t round = 0; round < 3; ++round) {
    for (std::uint32_t n = 0; n < 4; ++n) {
      const std::string text = "owned " + std::to_string(round) + "." + std::to_string(n);
      queue.emplace_event(
          Span{n, n + 1},
          Event::Scalar{MaybeOwnedText::owned(text),
                        event::make_meta("a", Span{0, 2}, std::nullopt, std::nullopt),
                        ScalarStyle::DoubleQuoted});
      queue.emplace_source_scalar(Span{n, n + 2}, "view", ScalarStyle::Plain);
    }
    while (!queue.empty()) {
      taken.push_back(std::move(queue.front()));
      queue.pop_front();
    }
  }
  ASSERT_EQ(taken.size(), 24u);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const auto* scalar = taken[i].first.get<Event::Scalar>();
    ASSERT_NE(scalar, nullptr);
    const std::size_t round = i / 8;
    const std::size_t n = i % 8 / 2;
    if (i % 2 == 0) {
      EXPECT_EQ(scalar->value.view(), "owned " + std::to_string(round) + "." + std::to_string(n));
      ASSERT_NE(scalar->meta, nullptr);
      EXPECT_EQ(scalar->meta->anchor, "a");
      EXPECT_EQ(scalar->style, ScalarStyle::DoubleQuoted);
    } else {
      EXPECT_EQ(scalar->value.view(), "view");
      EXPECT_TRUE(scalar->value.is_view());
      EXPECT_EQ(scalar->meta, nullptr);
      EXPECT_EQ(taken[i].second,
                (Span{static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n + 2)}));
    }
  }
}

} // namespace
} // namespace yaml_parser
