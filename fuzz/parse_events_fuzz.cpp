// Runs the event stream over any bytes: no crash, no hang, every span inside the text with
// start <= end, after an error nothing but the events already queued, and a stream without an
// error that ends with its end event and well-nested starts and ends (a document holds at most
// one node, a mapping an even number of children). Its verdict (an error or none) agrees with
// libyaml's, but for the places reader_agreement.hpp lists where YAML 1.2 and libyaml part.
#include "event_iter/parse_events.hpp"
#include "event_notation.hpp"
#include "reader_agreement.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using yaml_parser::Event;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "parse_events_fuzz: %s\n", what);
  std::abort();
}

/// Follows the nesting of the events seen so far.
class NestingCheck {
public:
  void add(const Event& event) {
    if (ended_)
      fail("event after the stream end");
    if (event.is<Event::StreamStart>()) {
      if (!open_.empty() || started_)
        fail("stream start not first");
      started_ = true;
      open_.push_back({Open::Stream, 0});
      return;
    }
    if (open_.empty())
      fail("event before the stream start");
    if (event.is<Event::Comment>())
      return;
    if (event.is<Event::StreamEnd>()) {
      close(Open::Stream);
      ended_ = true;
    } else if (event.is<Event::DocumentStart>()) {
      if (open_.back().kind != Open::Stream)
        fail("document start inside a document");
      open_.push_back({Open::Document, 0});
    } else if (event.is<Event::DocumentEnd>()) {
      close(Open::Document);
    } else if (event.is<Event::SequenceStart>()) {
      node();
      open_.push_back({Open::Sequence, 0});
    } else if (event.is<Event::MappingStart>()) {
      node();
      open_.push_back({Open::Mapping, 0});
    } else if (event.is<Event::SequenceEnd>()) {
      close(Open::Sequence);
    } else if (event.is<Event::MappingEnd>()) {
      close(Open::Mapping);
    } else {
      node(); // scalar or alias
    }
  }

  /// The stream ended without an error: everything must be closed by the stream end.
  void finish() const {
    if (!ended_)
      fail("stream without error does not end with the stream end");
  }

private:
  enum class Open { Stream, Document, Sequence, Mapping };
  struct Entry {
    Open kind;
    std::size_t children;
  };

  void node() {
    Entry& parent = open_.back();
    if (parent.kind == Open::Stream)
      fail("node outside a document");
    if (parent.kind == Open::Document && parent.children > 0)
      fail("second root node");
    ++parent.children;
  }
  void close(Open kind) {
    if (open_.back().kind != kind)
      fail("end does not match the innermost start");
    if (kind == Open::Mapping && open_.back().children % 2 != 0)
      fail("mapping key without value");
    open_.pop_back();
  }

  std::vector<Entry> open_;
  bool started_ = false;
  bool ended_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  yaml_parser::EventIter it = yaml_parser::parse_events(text);
  yaml_parser::testing::EventNotation notation; // the test harness must take any stream too
  NestingCheck nesting;
  std::optional<std::size_t> queued_at_error;
  std::string message;
  std::size_t after_error = 0;
  while (auto item = it.next()) {
    if (const auto* error = std::get_if<yaml_parser::Error>(&*item)) {
      if (queued_at_error)
        fail("second error");
      queued_at_error = it.queue.size();
      message = error->message;
      continue;
    }
    const auto& [event, span] = std::get<yaml_parser::EventItem>(*item);
    if (span.start > span.end || span.end > text.size())
      fail("span outside the text");
    if (queued_at_error && ++after_error > *queued_at_error)
      fail("event after an error that was not queued before it");
    nesting.add(event);
    notation.add(event);
  }
  if (it.next())
    fail("item after the end of the stream");
  if (!queued_at_error)
    nesting.finish();
  const bool theirs = fuzz_checks::libyaml_accepts(text);
  if (!queued_at_error && !theirs && !fuzz_checks::known_when_accepted(text))
    fail("accepts a text libyaml refuses");
  if (queued_at_error && theirs && !fuzz_checks::known_when_refused(text, message))
    fail("refuses a text libyaml accepts");
  return 0;
}
