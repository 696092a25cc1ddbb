#include "analysis/semantic_tokens/semantic_tokens.hpp"

#include <algorithm>
#include <array>

#include "analysis/common/comments.hpp"
#include "analysis/common/extent.hpp"

namespace analysis::semantic_tokens {

namespace {

using yaml_parser::Node;
using yaml_parser::Span;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
  if (t.size() > 5)
    return false;
  std::array<char, 5> lower{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view word(lower.data(), t.size());
  for (std::string_view k : {"~", "null", "true", "false", "yes", "no", "on", "off"})
    if (word == k)
      return true;
  return false;
}

void push(std::vector<SpanToken>& tokens, Span span, TokenType type, std::uint32_t modifiers = 0) {
  tokens.push_back({span, type, modifiers});
}

void push_properties(const yaml_parser::ValuePtr<yaml_parser::NodeMeta>* meta,
                     std::vector<SpanToken>& tokens) {
  if (meta == nullptr || !*meta)
    return;
  if ((*meta)->anchor_loc)
    push(tokens, *(*meta)->anchor_loc, TokenType::Variable, declaration_modifier);
  if ((*meta)->tag_loc)
    push(tokens, *(*meta)->tag_loc, TokenType::Type);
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
// would overlap the one before starts where that one ended, and empty tokens are dropped.
class Encoder {
public:
  explicit Encoder(const yaml_parser::LineIndex& index) : index_(index), text_(index.source()) {}

  void add(const SpanToken& token, std::vector<RawToken>& out) {
    std::uint32_t start = std::max(token.span.start, covered_);
    const std::uint32_t end =
        std::min<std::uint32_t>(token.span.end, static_cast<std::uint32_t>(text_.size()));
    if (start >= end)
      return;
    std::uint32_t line = common::line_of(index_, start);
    const bool single_line = end <= index_.line_end(line);
    while (start < end) {
      std::uint32_t piece_end = std::min(end, index_.line_end(line));
      std::uint32_t piece_start = start;
      if (!single_line) {
        while (piece_start < piece_end && is_space(text_[piece_start]))
          ++piece_start;
        while (piece_end > piece_start && is_space(text_[piece_end - 1]))
          --piece_end;
      }
      if (piece_start < piece_end)
        emit(line, piece_start, piece_end, token, out);
      ++line;
      if (line >= index_.line_count())
        break;
      start = index_.line_start(line);
    }
    covered_ = std::max(covered_, end);
  }

private:
  void emit(std::uint32_t line, std::uint32_t start, std::uint32_t end, const SpanToken& token,
            std::vector<RawToken>& out) {
    const std::uint32_t first = index_.line_character(start).second;
    const std::uint32_t last = index_.line_character(end).second;
    if (last <= first)
      return;
    out.push_back(
        {line, first, last - first, static_cast<std::uint32_t>(token.type), token.modifiers});
  }

  const yaml_parser::LineIndex& index_;
  std::string_view text_;
  std::uint32_t covered_ = 0; ///< end of the text the tokens so far took
};

} // namespace

std::optional<TokenType> plain_scalar_type(std::string_view value) {
  while (!value.empty() && is_space(value.front()))
    value.remove_prefix(1);
  while (!value.empty() && is_space(value.back()))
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
  std::vector<SpanToken> spans;
  for (const auto& document : documents)
    collect_node_tokens(document.root, spans, index);
  for (const Span comment : common::comment_spans(index.source()))
    push(spans, comment, TokenType::Comment);
  // Position order, ties in the order found; byte order is (line, column) order.
  std::stable_sort(spans.begin(), spans.end(), [](const SpanToken& a, const SpanToken& b) {
    return a.span.start < b.span.start;
  });
  std::vector<RawToken> tokens;
  tokens.reserve(spans.size());
  Encoder encoder(index);
  for (const SpanToken& token : spans)
    encoder.add(token, tokens);
  return tokens;
}

std::vector<std::uint32_t> semantic_tokens(const std::vector<yaml_parser::Document>& documents,
                                           const yaml_parser::LineIndex& index) {
  const std::vector<RawToken> tokens = raw_tokens(documents, index);
  std::vector<std::uint32_t> data;
  data.reserve(tokens.size() * 5);
  RawToken previous;
  for (const RawToken& t : tokens) {
    data.push_back(t.line - previous.line);
    data.push_back(t.line == previous.line ? t.start - previous.start : t.start);
    data.push_back(t.length);
    data.push_back(t.type);
    data.push_back(t.modifiers);
    previous = t;
  }
  return data;
}

} // namespace analysis::semantic_tokens
