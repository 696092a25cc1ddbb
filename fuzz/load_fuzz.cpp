// Runs `loader::load` over any bytes: no crash, no hang, no leak. A successful load must also be
// internally sound: every span lies inside the text with start <= end, every document shares the
// one line index, a deep copy equals its source, and loading the same bytes again gives the same
// documents. A failed load must fail the same way twice. The loader agrees with the event stream
// (the same error, or one document per document start), and its verdict with libyaml's, but for
// the places reader_agreement.hpp lists where YAML 1.2 and libyaml part.
#include "reader_agreement.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/events.hpp"
#include "yaml_parser/loader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using yaml_parser::Node;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "load_fuzz: %s\n", what);
  std::abort();
}

void check_span(yaml_parser::Span span, std::size_t size) {
  if (span.start > span.end || span.end > size)
    fail("span outside the text");
}

void check_node(const Node& node, std::size_t size, std::size_t depth) {
  if (depth > 600)
    fail("tree deeper than the nesting limit");
  const yaml_parser::Span loc = node.loc();
  // The placeholder of a missing node sits at 0..0 wherever it stands.
  check_span(loc, size);
  if (const auto* m = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : m->entries) {
      check_node(key, size, depth + 1);
      check_node(value, size, depth + 1);
    }
  } else if (const auto* q = node.get<Node::Sequence>()) {
    for (const auto& item : q->items)
      check_node(item, size, depth + 1);
  }
  if (const auto* meta = node.meta(); meta != nullptr && meta->all_absent())
    fail("empty metadata kept");
  if (const auto* comments = node.comments(); comments != nullptr && comments->empty())
    fail("empty comments kept");
  if (!node.is<Node::Alias>() && !node.tag().has_value() && loc.end != 0)
    fail("a resolved node without a tag");
}

// The loader and the event stream read the same text alike: the stream's error is the load's,
// and without one each document start gives a document (unless a loader limit stopped it).
void check_against_events(std::string_view text, const yaml_parser::LoadResult& result) {
  yaml_parser::EventStream events(text);
  std::optional<yaml_parser::Error> error;
  std::size_t documents = 0;
  while (auto item = events.next()) {
    if (const auto* e = std::get_if<yaml_parser::Error>(&*item)) {
      error = *e;
      break;
    }
    if (std::get<yaml_parser::EventItem>(*item).first.is<yaml_parser::Event::DocumentStart>())
      ++documents;
  }
  if (error) {
    const auto* parse =
        result.has_value() ? nullptr : result.error().get<yaml_parser::LoadError::Parse>();
    if (parse == nullptr || !(parse->error == *error))
      fail("the load does not fail with the event stream's error");
    return;
  }
  if (!result.has_value()) {
    if (result.error().is<yaml_parser::LoadError::Parse>())
      fail("a parse error the event stream does not have");
    return; // a limit of the loader's own
  }
  if (result->size() != documents)
    fail("a document count other than the event stream's");
}

void check_against_libyaml(std::string_view text, const yaml_parser::LoadResult& result) {
  const bool theirs = fuzz_checks::libyaml_accepts(text);
  if (result.has_value() && !theirs && !fuzz_checks::known_when_accepted(text))
    fail("loads a text libyaml refuses");
  if (!result.has_value() && theirs &&
      !fuzz_checks::known_when_refused(text, result.error().display())) {
    fail("refuses a text libyaml loads");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = yaml_parser::loader::load(text);
  const auto again = yaml_parser::loader::load(text);
  if (result.has_value() != again.has_value())
    fail("two loads disagree on success");
  check_against_events(text, result);
  check_against_libyaml(text, result);
  if (!result.has_value()) {
    if (!(result.error() == again.error()))
      fail("two loads fail differently");
    (void)result.error().display();
    return 0;
  }
  if (result->size() != again->size())
    fail("two loads disagree on documents");
  for (std::size_t i = 0; i < result->size(); ++i) {
    const yaml_parser::Document& doc = (*result)[i];
    if (&doc.line_index() != &(*result)[0].line_index())
      fail("documents with their own index");
    check_node(doc.root, size, 0);
    if (!(doc.root == (*again)[i].root))
      fail("two loads give different trees");
    const yaml_parser::Document copy = doc;
    if (!(copy.root == doc.root))
      fail("a copy differs from its source");
    (void)yaml_parser::debug_text(doc.root);
  }
  return 0;
}
