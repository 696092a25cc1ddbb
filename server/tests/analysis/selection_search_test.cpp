// The chain of a position is found by a search over each level's children instead of a walk
// from the first child. The answers must be exactly those of the walk: here the walk is kept as
// the reference, and both are asked at every byte offset of every input of the public YAML test
// suite (skipped when the suite is missing), with CRLF line breaks too, and of the benchmark
// inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../bench/inputs.hpp"
#include "analysis/common/extent.hpp"
#include "analysis/selection/selection.hpp"
#include "annotated.hpp"
#include "yaml_test_suite.hpp"

namespace {

using yaml_parser::Node;
using yaml_parser::Span;

// The reference: every child of a level tried in text order, from the first.
namespace walk {

bool holds(Span span, std::uint32_t offset) {
  return span.start < span.end && span.start <= offset && offset <= span.end;
}

bool holds_strictly(Span span, std::uint32_t offset) {
  return span.start <= offset && offset < span.end;
}

void collect(const Node& node, std::uint32_t offset, std::vector<Span>& spans,
             std::string_view text);

void descend(const Node& child, Span child_span, std::uint32_t offset, std::vector<Span>& spans,
             std::string_view text) {
  collect(child, offset, spans, text);
  if (!child.is<Node::Scalar>() && !child.is<Node::Alias>())
    spans.push_back(child_span);
}

void collect(const Node& node, std::uint32_t offset, std::vector<Span>& spans,
             std::string_view text) {
  namespace common = analysis::common;
  if (node.is<Node::Scalar>() || node.is<Node::Alias>()) {
    const Span span = common::content_span(node, text);
    if (holds(span, offset))
      spans.push_back(span);
    return;
  }
  if (const auto* mapping = node.get<Node::Mapping>()) {
    struct Entry {
      const Node* key = nullptr;
      const Node* value = nullptr;
      Span span;
    };
    std::optional<Entry> chosen;
    std::optional<Entry> touching;
    for (const auto& [key, value] : mapping->entries) {
      const std::uint32_t start = node.loc().start;
      const Entry entry{
          &key, &value,
          Span{key.loc().start, std::max(common::child_content_end(key, start, text),
                                         common::child_content_end(value, start, text))}};
      if (holds_strictly(entry.span, offset)) {
        chosen = entry;
        break;
      }
      if (!touching && holds(entry.span, offset))
        touching = entry;
      if (entry.span.start > offset)
        break;
    }
    if (!chosen)
      chosen = touching;
    if (!chosen)
      return;
    const Span key_span = common::content_span(*chosen->key, text);
    const Span value_span = common::content_span(*chosen->value, text);
    if (holds_strictly(key_span, offset) ||
        (holds(key_span, offset) && !holds_strictly(value_span, offset)))
      descend(*chosen->key, key_span, offset, spans, text);
    else if (holds(value_span, offset))
      descend(*chosen->value, value_span, offset, spans, text);
    spans.push_back(chosen->span);
    return;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    const Node* touching = nullptr;
    for (const Node& item : sequence->items) {
      const Span span = common::content_span(item, text);
      if (holds_strictly(span, offset)) {
        touching = &item;
        break;
      }
      if (!touching && holds(span, offset))
        touching = &item;
      if (span.start > offset)
        break;
    }
    if (touching)
      descend(*touching, common::content_span(*touching, text), offset, spans, text);
  }
}

} // namespace walk

// Every offset of the text, one past its end included; the first difference, or "".
std::string first_difference(const std::string& text) {
  const analysis_testing::Loaded loaded(text);
  const std::string_view source = loaded.index->source();
  for (std::uint32_t offset = 0; offset <= source.size(); ++offset) {
    for (const auto& document : loaded.documents) {
      std::vector<Span> searched;
      std::vector<Span> walked;
      analysis::selection::collect_ancestor_spans(document.root, offset, searched, source);
      walk::collect(document.root, offset, walked, source);
      if (searched != walked)
        return "offset " + std::to_string(offset) + ": " + std::to_string(searched.size()) +
               " spans searched, " + std::to_string(walked.size()) + " walked";
    }
  }
  return "";
}

TEST(SelectionSearch, FindsTheChainsOfTheWalkOnTheYamlTestSuite) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  for (const auto& c : suite.cases()) {
    EXPECT_EQ(first_difference(c.input), "") << c.id;
    EXPECT_EQ(first_difference(analysis_testing::crlf(c.input)), "") << "CRLF " << c.id;
  }
}

TEST(SelectionSearch, FindsTheChainsOfTheWalkOnTheBenchmarkInputs) {
  EXPECT_EQ(first_difference(bench_inputs::kubernetes_manifests(16 << 10)), "");
  EXPECT_EQ(first_difference(bench_inputs::flow_document(16 << 10)), "");
  EXPECT_EQ(first_difference(bench_inputs::comment_heavy(16 << 10)), "");
}

// Children that share a start or touch (empty keys and values, flow entries without space,
// explicit keys): the search must step back to every child that may still hold the offset.
TEST(SelectionSearch, FindsTheChainsOfTheWalkAmongTouchingChildren) {
  const char* texts[] = {
      "{a: 1,b: 2,c: 3}\n",
      "[a,b,[c,d],{e: f}]\n",
      "? a\n: b\n? \n: c\n:\n",
      "a:\nb:\nc: 1\n",
      "- \n- \n-\n- x\n",
      "{: a, : b, c}\n",
      "[: a, b: , : ]\n",
      "a: &x [1,2]\nb: *x\nc: !!str d\n",
      "- - - a\n    - b\n  - c\n- d\n",
  };
  for (const char* text : texts)
    EXPECT_EQ(first_difference(text), "") << text;
}

} // namespace
