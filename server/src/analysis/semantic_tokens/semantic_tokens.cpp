#include "analysis/semantic_tokens/semantic_tokens.hpp"

#include <algorithm>

#include "analysis/common/comments.hpp"
#include "analysis/common/extent.hpp"
#include "yaml_parser/ascii.hpp"

namespace analysis::semantic_tokens {

namespace {

using yaml_parser::Node;
using yaml_parser::Span;

using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_digit;

// One or more digits from `i`; false when there is none.
bool digits(std::string_view t, std::size_t& i) {
  const std::size_t from = i;
  while (i < t.size() && is_digit(t[i]))
    ++i;
  return i > from;
}

bool is_number(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-')
    ++i;
  if (!digits(t, i))
    return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits(t, i))
      return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
      ++i;
    if (!digits(t, i))
      return false;
  }
  return i == t.size();
}

bool is_keyword(std::string_view t) {
  for (std::string_view k : {"~", "null", "true", "false", "yes", "no", "on", "off"})
    if (yaml_parser::ascii::equals_ignoring_case(t, k))
      return true;
  return false;
}

void push(std::vector<SpanToken>& tokens, Span span, TokenType type, std::uint32_t modifiers = 0) {
  tokens.push_back({span, type, modifiers});
}

void push_properties(const yaml_parser::NodeMeta* meta, std::vector<SpanToken>& tokens) {
  if (meta == nullptr)
    return;
  if (meta->anchor_loc)
    push(tokens, *meta->anchor_loc, TokenType::Variable, declaration_modifier);
  if (meta->tag_loc)
    push(tokens, *meta->tag_loc, TokenType::Type);
}

void push_scalar(const Node::Scalar& scalar, std::vector<SpanToken>& tokens,
                 std::string_view text) {
  // A multi-line scalar's span takes in the comment and line break after its last line.
  const Span span{scalar.loc.start, common::scalar_content_end(text, scalar)};
  if (span.end <= span.start)
    return;
  switch (scalar.style.kind) {
  case yaml_parser::ScalarStyle::SingleQuoted:
  case yaml_parser::ScalarStyle::DoubleQuoted:
    push(tokens, span, TokenType::String);
    return;
  case yaml_parser::ScalarStyle::Literal:
  case yaml_parser::ScalarStyle::Folded:
    // The "|" or ">" where the span starts; the content lines get no token.
    push(tokens, Span{span.start, span.start + 1}, TokenType::Operator);
    return;
  case yaml_parser::ScalarStyle::Plain:
    if (auto type = plain_scalar_type(scalar.value.view()))
      push(tokens, span, *type);
    return;
  }
}

// Turns sorted byte tokens into protocol tokens: each span is cut at line breaks into one
// token per line with text (indentation and trailing blanks of a line left out), a token that
// would overlap the one before starts where that one ended, and empty tokens are dropped. Tokens
// come in text order, so the line is found by walking forward, not by a search per token.
class Encoder {
public:
  explicit Encoder(const yaml_parser::LineIndex& index)
      : index_(index), text_(index.source()), breaks_(index.breaks()) {}

  template <class Sink> void add(const SpanToken& token, Sink&& sink) {
    std::uint32_t start = std::max(token.span.start, covered_);
    const std::uint32_t end =
        std::min<std::uint32_t>(token.span.end, static_cast<std::uint32_t>(text_.size()));
    if (start >= end)
      return;
    covered_ = end;
    move_to(start);
    const bool single_line = end <= line_end();
    for (;;) {
      std::uint32_t piece_end = std::min(end, line_end());
      std::uint32_t piece_start = start;
      if (!single_line) {
        while (piece_start < piece_end && is_blank_or_break(text_[piece_start]))
          ++piece_start;
        while (piece_end > piece_start && is_blank_or_break(text_[piece_end - 1]))
          --piece_end;
      }
      if (piece_start < piece_end) {
        const std::uint32_t first = column(piece_start);
        const std::uint32_t last = column(piece_end);
        if (last > first)
          sink(RawToken{line_, first, last - first, static_cast<std::uint32_t>(token.type),
                        token.modifiers});
      }
      if (line_ >= breaks_.size())
        break; // the last line
      start = breaks_[line_] + 1;
      if (start >= end)
        break;
      move_to(start);
    }
  }

private:
  // The 0-based line of `offset`, which is never before the current line's start.
  void move_to(std::uint32_t offset) {
    const std::uint32_t before = line_;
    while (line_ < breaks_.size() && breaks_[line_] < offset)
      ++line_;
    if (line_ != before) {
      column_offset_ = index_.line_start(line_);
      column_ = 0;
    }
  }
  // The column of `offset` on the current line, counted on from the last one asked for: offsets
  // come in order, so a long line (a minified document) is read once, not once per token.
  std::uint32_t column(std::uint32_t offset) {
    if (offset < column_offset_) {
      column_offset_ = index_.line_start(line_);
      column_ = 0;
    }
    column_ += index_.width(column_offset_, offset);
    column_offset_ = offset;
    return column_;
  }
  // Where the current line's content ends: its break, or the text's end.
  std::uint32_t line_end() const {
    return line_ < breaks_.size() ? breaks_[line_] : static_cast<std::uint32_t>(text_.size());
  }

  const yaml_parser::LineIndex& index_;
  std::string_view text_;
  const std::vector<std::uint32_t>& breaks_;
  std::uint32_t line_ = 0;
  std::uint32_t column_offset_ = 0; ///< an offset on the current line ...
  std::uint32_t column_ = 0;        ///< ... and its column
  std::uint32_t covered_ = 0;       ///< end of the text the tokens so far took
};

/// The largest token buffer kept on a thread between requests (about a 64 MiB text's tokens).
constexpr std::size_t max_kept_span_bytes = std::size_t{64} << 20;

// The byte tokens of the documents and the comments, sorted by position. The buffer is kept per
// thread: a large text's token list is not faulted in afresh on every request.
const std::vector<SpanToken>&
sorted_span_tokens(const std::vector<yaml_parser::Document>& documents,
                   const yaml_parser::LineIndex& index) {
  thread_local std::vector<SpanToken> spans;
  // A buffer grown by an unusually large text is not kept for all later requests.
  if (spans.capacity() * sizeof(SpanToken) > max_kept_span_bytes)
    std::vector<SpanToken>().swap(spans);
  spans.clear();
  for (const auto& document : documents)
    collect_node_tokens(document.root, spans, index);
  for (const Span comment : common::comment_spans(index.source()))
    push(spans, comment, TokenType::Comment);
  // Position order, ties in the order found; byte order is (line, column) order. The walk is
  // mostly in order already (anchors and tags of collections and comments are not).
  const auto by_start = [](const SpanToken& a, const SpanToken& b) {
    return a.span.start < b.span.start;
  };
  if (!std::is_sorted(spans.begin(), spans.end(), by_start))
    std::stable_sort(spans.begin(), spans.end(), by_start);
  return spans;
}

} // namespace

std::optional<TokenType> plain_scalar_type(std::string_view value) {
  while (!value.empty() && is_blank_or_break(value.front()))
    value.remove_prefix(1);
  while (!value.empty() && is_blank_or_break(value.back()))
    value.remove_suffix(1);
  if (value.empty())
    return std::nullopt;
  if (is_keyword(value))
    return TokenType::Keyword;
  return is_number(value) ? TokenType::Number : TokenType::String;
}

void collect_node_tokens(const Node& node, std::vector<SpanToken>& tokens,
                         const yaml_parser::LineIndex& index) {
  const std::string_view text = index.source();
  if (const auto* alias = node.get<Node::Alias>()) {
    push(tokens, alias->loc, TokenType::Variable);
    return;
  }
  push_properties(node.meta(), tokens);
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const Node& item : sequence->items)
      collect_node_tokens(item, tokens, index);
  } else if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      if (const auto* scalar = key.get<Node::Scalar>()) {
        push(tokens, Span{scalar->loc.start, common::scalar_content_end(text, *scalar)},
             TokenType::Property);
        push_properties(key.meta(), tokens);
      } else {
        collect_node_tokens(key, tokens, index);
      }
      collect_node_tokens(value, tokens, index);
    }
  } else if (const auto* scalar = node.get<Node::Scalar>()) {
    push_scalar(*scalar, tokens, text);
  }
}

std::vector<RawToken> raw_tokens(const std::vector<yaml_parser::Document>& documents,
                                 const yaml_parser::LineIndex& index) {
  const std::vector<SpanToken>& spans = sorted_span_tokens(documents, index);
  std::vector<RawToken> tokens;
  tokens.reserve(spans.size());
  Encoder encoder(index);
  for (const SpanToken& token : spans)
    encoder.add(token, [&](const RawToken& t) { tokens.push_back(t); });
  return tokens;
}

std::vector<std::uint32_t> semantic_tokens(const std::vector<yaml_parser::Document>& documents,
                                           const yaml_parser::LineIndex& index) {
  const std::vector<SpanToken>& spans = sorted_span_tokens(documents, index);
  std::vector<std::uint32_t> data;
  data.reserve(spans.size() * 5);
  Encoder encoder(index);
  RawToken previous;
  for (const SpanToken& token : spans) {
    encoder.add(token, [&](const RawToken& t) {
      const std::uint32_t encoded[5] = {
          t.line - previous.line, t.line == previous.line ? t.start - previous.start : t.start,
          t.length, t.type, t.modifiers};
      data.insert(data.end(), std::begin(encoded), std::end(encoded));
      previous = t;
    });
  }
  return data;
}

} // namespace analysis::semantic_tokens
