// The public YAML test suite through `parse_events`: every valid case's events, in the suite's
// notation, must equal its `test.event`, and every case with an `error` file must end in an error.
// One line per disagreeing case and a final count go to stdout; the test fails on any
// disagreement not on the allowed list below. Also pins the notation writer itself.
#include "event_iter/parse_events.hpp"
#include "event_iter/state.hpp"
#include "event_notation.hpp"
#include "yaml_test_suite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace yaml_parser {
namespace {

using testing::escape_event_value;
using testing::EventNotation;

// ---- The notation writer, on hand-built events ----

std::unique_ptr<EventMeta> meta(std::optional<std::string_view> anchor,
                                std::optional<std::string_view> tag) {
  auto m = std::make_unique<EventMeta>();
  m->anchor = anchor;
  if (tag)
    m->tag = MaybeOwnedText::of_view(*tag);
  return m;
}

Event scalar(std::string_view value, ScalarStyle style, std::unique_ptr<EventMeta> m = {}) {
  return Event{Event::Scalar{MaybeOwnedText::of_view(value), std::move(m), style}};
}

std::string write(std::vector<Event> events) {
  EventNotation notation;
  for (const Event& e : events)
    notation.add(e);
  return notation.text();
}

TEST(EventNotation, WritesEveryEventKindAsTheSuiteDoes) {
  std::vector<Event> events;
  events.push_back(Event{Event::StreamStart{}});
  events.push_back(Event{Event::Comment{" before"}});
  events.push_back(Event{Event::DocumentStart{{}, true, std::nullopt}});
  events.push_back(
      Event{Event::MappingStart{meta("m", "tag:yaml.org,2002:map"), CollectionStyle::Block}});
  events.push_back(scalar("plain", ScalarStyle::Plain));
  events.push_back(Event{Event::SequenceStart{meta("s", std::nullopt), CollectionStyle::Flow}});
  events.push_back(scalar("single", ScalarStyle::SingleQuoted, meta(std::nullopt, "!local")));
  events.push_back(scalar("double", ScalarStyle::DoubleQuoted));
  events.push_back(Event{Event::Alias{"m"}});
  events.push_back(Event{Event::SequenceEnd{}});
  events.push_back(scalar("lit\n", ScalarStyle::literal(Chomp::Clip)));
  events.push_back(Event{Event::MappingStart{nullptr, CollectionStyle::Flow}});
  events.push_back(Event{Event::Comment{" inside"}});
  events.push_back(Event{Event::MappingEnd{}});
  events.push_back(scalar("", ScalarStyle::Plain, meta("e", "!")));
  events.push_back(Event{Event::SequenceStart{nullptr, CollectionStyle::Block}});
  events.push_back(scalar("fold", ScalarStyle::folded(Chomp::Strip)));
  events.push_back(Event{Event::SequenceEnd{}});
  events.push_back(Event{Event::MappingEnd{}});
  events.push_back(Event{Event::DocumentEnd{true}});
  events.push_back(Event{Event::StreamEnd{}});
  EXPECT_EQ(write(std::move(events)), "+STR\n"
                                      "+DOC ---\n"
                                      "+MAP &m <tag:yaml.org,2002:map>\n"
                                      "=VAL :plain\n"
                                      "+SEQ [] &s\n"
                                      "=VAL <!local> 'single\n"
                                      "=VAL \"double\n"
                                      "=ALI *m\n"
                                      "-SEQ\n"
                                      "=VAL |lit\\n\n"
                                      "+MAP {}\n"
                                      "-MAP\n"
                                      "=VAL &e <!> :\n"
                                      "+SEQ\n"
                                      "=VAL >fold\n"
                                      "-SEQ\n"
                                      "-MAP\n"
                                      "-DOC ...\n"
                                      "-STR\n");
}

// The stream leaves an empty document's root to the loader; the suite writes an empty scalar.
// Only the document without a node gets one, and comments are not nodes.
TEST(EventNotation, EmptyDocumentGetsTheSuitesEmptyScalar) {
  std::vector<Event> events;
  events.push_back(Event{Event::StreamStart{}});
  events.push_back(Event{Event::DocumentStart{{}, true, std::nullopt}});
  events.push_back(Event{Event::Comment{" only a comment"}});
  events.push_back(Event{Event::DocumentEnd{false}});
  events.push_back(Event{Event::DocumentStart{{}, true, std::nullopt}});
  events.push_back(Event{Event::Alias{"a"}});
  events.push_back(Event{Event::DocumentEnd{false}});
  events.push_back(Event{Event::DocumentStart{{}, false, std::nullopt}});
  events.push_back(Event{Event::DocumentEnd{true}});
  events.push_back(Event{Event::StreamEnd{}});
  EXPECT_EQ(write(std::move(events)), "+STR\n+DOC ---\n=VAL :\n-DOC\n+DOC ---\n=ALI *a\n-DOC\n"
                                      "+DOC\n=VAL :\n-DOC ...\n-STR\n");
}

TEST(EventNotation, EscapesOnlyWhatTheSuiteEscapes) {
  struct Case {
    std::string_view value;
    std::string_view written;
  };
  const Case cases[] = {
      {"", ""},
      {"a\\b", "a\\\\b"},
      {std::string_view("\0\b\t\n\r", 5), "\\0\\b\\t\\n\\r"},
      {"\\n", "\\\\n"},                         // a backslash then "n" stays two characters
      {"\x07\x1b\f\v\x7f", "\x07\x1b\f\v\x7f"}, // other controls are written as they are
      {"\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80", "\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80"},
      {"'\" # :", "'\" # :"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(escape_event_value(c.value), c.written);
}

// Stops a runaway stream instead of looping forever.
TEST(EventNotation, WriteNotationStopsAtTheItemLimit) {
  struct Endless {
    std::optional<std::variant<EventItem, Error>> next() {
      return std::variant<EventItem, Error>(EventItem{Event{Event::Alias{"a"}}, Span{}});
    }
  } endless;
  const auto result = testing::write_notation(endless, 3);
  EXPECT_TRUE(result.truncated);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.events, "=ALI *a\n=ALI *a\n=ALI *a\n");
}

// Events queued before a failing step come out after its error: they belong to the notation.
TEST(EventNotation, WriteNotationKeepsEventsQueuedBeforeTheError) {
  struct Failing {
    int calls = 0;
    std::optional<std::variant<EventItem, Error>> next() {
      switch (++calls) {
      case 1:
        return std::variant<EventItem, Error>(EventItem{Event{Event::StreamStart{}}, Span{}});
      case 2:
        return std::variant<EventItem, Error>(Error{"boom", {3, 1, 3}, ErrorKind::Syntax});
      case 3:
        return std::variant<EventItem, Error>(
            EventItem{Event{Event::DocumentStart{{}, true, std::nullopt}}, Span{}});
      default:
        return std::nullopt;
      }
    }
  } failing;
  const auto result = testing::write_notation(failing);
  EXPECT_EQ(result.events, "+STR\n+DOC ---\n");
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message, "boom");
  EXPECT_FALSE(result.truncated);
}

// ---- The public suite ----

// Cases whose disagreement a rule of this parser mandates: "ID" or "ID/NN", each with a comment
// quoting the rule in the parser's own words. Keep it as short as the truth allows; an entry
// that agrees again, or names no case, fails the test.
const std::set<std::string_view> allowed_disagreements = {
    // "A block scalar's last line that ends the text without a line break has no break to keep,
    // and a blank line cut off by the end of the text adds no line feed" (as libyaml reads
    // them). The suite's events for these two texts read the end of the text as one more line
    // break: «- |+», «   » gives "\n" there and "" here; «foo: |», «  x», «   » gives
    // "x\n \n" there and "x\n " here.
    "JEF9/02",
    "L24T/01",
};

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos)
      break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

/// Where two notations first differ, as one line of text.
std::string first_difference(std::string_view expected, std::string_view actual) {
  const auto e = split_lines(expected);
  const auto a = split_lines(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string_view want = i < e.size() ? e[i] : "(end)";
    const std::string_view got = i < a.size() ? a[i] : "(end)";
    if (want != got || i >= e.size() || i >= a.size()) {
      return "event " + std::to_string(i + 1) + ": expected `" + std::string(want) + "`, got `" +
             std::string(got) + "`";
    }
  }
  return "events differ";
}

std::string describe(const Error& error) {
  return "error at line " + std::to_string(error.pos.line) + " column " +
         std::to_string(error.pos.column) + ": " + error.message;
}

/// The events of `text` in the notation (a text that is not UTF-8 gives only an error).
testing::NotationResult run_parser(std::string_view text) {
  EventIter it = parse_events(text);
  // Suite inputs are small: a stream far longer than its text is looping.
  return testing::write_notation(it, 1000 + 16 * text.size());
}

/// Whether KAVEX_SUITE_SHOW (case ids separated by commas, e.g. "2JQS,2G84/01") names `id`: such
/// cases print their input, expected and actual events, for debugging one case at a time.
bool shown(std::string_view id) {
  const char* list = std::getenv("KAVEX_SUITE_SHOW");
  if (!list)
    return false;
  std::string_view rest = list;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (rest.substr(0, comma) == id)
      return true;
    if (comma == std::string_view::npos)
      break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

/// Why a case disagrees, or none when it agrees.
std::optional<std::string> check_case(const testing::SuiteCase& c) {
  const auto result = run_parser(c.input);
  if (shown(c.id)) {
    std::cout << "[suite] ==== " << c.id << (c.expects_error ? " (error case)" : "")
              << "\n-- in.yaml\n"
              << c.input << "-- test.event\n"
              << c.file("test.event").value_or("") << "-- ours\n"
              << result.events << (result.error ? describe(*result.error) + "\n" : "");
  }
  if (result.truncated)
    return "the stream did not end (runaway iterator)";
  if (c.expects_error) {
    if (result.error)
      return std::nullopt;
    return "expected an error, got none";
  }
  if (result.error)
    return "unexpected " + describe(*result.error);
  auto expected = c.file("test.event");
  if (!expected)
    return "cannot read test.event";
  if (!expected->empty() && expected->back() != '\n')
    *expected += '\n';
  if (result.events == *expected)
    return std::nullopt;
  return first_difference(*expected, result.events);
}

TEST(YamlTestSuite, EveryCaseAgrees) {
  const auto suite = testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  ASSERT_FALSE(suite.cases().empty()) << "no case folders under " << suite.root().string();

  std::size_t disagreeing = 0;
  std::size_t allowed = 0;
  std::ostringstream unexpected;
  for (const std::string& id : suite.unreadable())
    unexpected << "  " << id << ": cannot read in.yaml\n";
  std::set<std::string_view> seen;
  for (const testing::SuiteCase& c : suite.cases()) {
    const auto why = check_case(c);
    const bool is_allowed = allowed_disagreements.count(c.id) > 0;
    if (is_allowed)
      seen.insert(*allowed_disagreements.find(c.id));
    if (!why) {
      if (is_allowed) {
        std::cout << "[suite] " << c.id << ": agrees but is on the allowed list\n";
        unexpected << "  " << c.id << " (stale allowed entry)\n";
      }
      continue;
    }
    ++disagreeing;
    allowed += is_allowed;
    std::cout << "[suite] " << c.id << (is_allowed ? " (allowed): " : ": ") << *why << '\n';
    if (!is_allowed)
      unexpected << "  " << c.id << ": " << *why << '\n';
  }
  for (const std::string_view id : allowed_disagreements) {
    if (!seen.count(id))
      unexpected << "  " << id << " (allowed entry names no case)\n";
  }
  const std::size_t cases = suite.cases().size();
  std::cout << "[suite] " << cases << " cases: " << cases - disagreeing << " agree, " << disagreeing
            << " disagree (" << allowed << " allowed)\n";
  EXPECT_TRUE(unexpected.str().empty()) << "cases that disagree without an allowed entry:\n"
                                        << unexpected.str();
}

} // namespace
} // namespace yaml_parser
