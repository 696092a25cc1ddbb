// Semantic tokens: types by node kind, the order and relative encoding of the data, comments
// from the text itself, and the rules an editor needs: one line per token, never empty, never
// overlapping (multi-line scalars give one token per line), columns in the agreed unit.
#include <gtest/gtest.h>

#include <string>

#include "analysis/semantic_tokens/semantic_tokens.hpp"
#include "annotated.hpp"

namespace {

using analysis::semantic_tokens::RawToken;
using analysis::semantic_tokens::TokenType;
using analysis_testing::Loaded;

// "line:start+length type" per token ("*" after an anchor's declaration), joined by ", ".
std::string describe(const std::vector<RawToken>& tokens) {
  const auto legend = analysis::semantic_tokens::legend();
  std::string out;
  for (const auto& t : tokens) {
    if (!out.empty())
      out += ", ";
    out += std::to_string(t.line) + ":" + std::to_string(t.start) + "+" + std::to_string(t.length) +
           " " + std::string(legend.token_types.at(t.type));
    if (t.modifiers & analysis::semantic_tokens::declaration_modifier)
      out += "*";
  }
  return out;
}

// The rules of the protocol, checked against the text the tokens were made from.
void expect_sound(const std::vector<RawToken>& tokens, const yaml_parser::LineIndex& index,
                  const std::string& text) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    EXPECT_GT(t.length, 0u) << text;
    const std::uint32_t line_end = index.line_character(index.line_end(t.line)).second;
    EXPECT_LE(t.start + t.length, line_end) << text << " token " << i;
    if (i > 0) {
      const auto& p = tokens[i - 1];
      EXPECT_TRUE(p.line < t.line || p.start + p.length <= t.start) << text << " token " << i;
    }
  }
}

void check(const std::string& text, const std::string& expected,
           yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues) {
  const Loaded loaded(text, unit);
  const auto tokens = analysis::semantic_tokens::raw_tokens(loaded.documents, *loaded.index);
  EXPECT_EQ(describe(tokens), expected) << text;
  expect_sound(tokens, *loaded.index, text);
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(SemanticTokens, TheEncodedDataOfOneLine) {
  // The comment of "key: value  # note" starts at column 12, seven after the value; with one
  // space before it, at column 11.
  const Loaded loaded("key: value  # note");
  EXPECT_EQ(analysis::semantic_tokens::semantic_tokens(loaded.documents, *loaded.index),
            (std::vector<std::uint32_t>{0, 0, 3, 0, 0, 0, 5, 5, 1, 0, 0, 7, 6, 6, 0}));
  const Loaded one_space("key: value # note");
  EXPECT_EQ(analysis::semantic_tokens::semantic_tokens(one_space.documents, *one_space.index),
            (std::vector<std::uint32_t>{0, 0, 3, 0, 0, 0, 5, 5, 1, 0, 0, 6, 6, 6, 0}));
  // Relative to the line before: a new line starts its column from 0.
  const Loaded two("# c\nk: v\n");
  EXPECT_EQ(analysis::semantic_tokens::semantic_tokens(two.documents, *two.index),
            (std::vector<std::uint32_t>{0, 0, 3, 6, 0, 1, 0, 1, 0, 0, 0, 3, 1, 1, 0}));
  const Loaded empty("");
  EXPECT_TRUE(analysis::semantic_tokens::semantic_tokens(empty.documents, *empty.index).empty());
}

TEST(SemanticTokens, TypesByNodeKind) {
  const Case cases[] = {
      {"a: TRUE", "0:0+1 property, 0:3+4 keyword"},
      {"a: Off", "0:0+1 property, 0:3+3 keyword"},
      {"a: ~", "0:0+1 property, 0:3+1 keyword"},
      {"a: 'true'", "0:0+1 property, 0:3+6 string"},
      {"n: 1.5e3", "0:0+1 property, 0:3+5 number"},
      {"n: 1.5e", "0:0+1 property, 0:3+4 string"},
      {"n: +1", "0:0+1 property, 0:3+2 string"},
      {"a: &x 1\nb: *x\n",
       "0:0+1 property, 0:3+2 variable*, 0:6+1 number, 1:0+1 property, 1:3+2 variable"},
      {"t: !custom x", "0:0+1 property, 0:3+7 type, 0:11+1 string"},
      {"&k a: 1", "0:0+2 variable*, 0:3+1 property, 0:6+1 number"},
      {"a: !!map &m\n  b: 1\n", "0:0+1 property, 0:3+5 type, 0:9+2 variable*, 1:2+1 property, "
                                "1:5+1 number"},
      {"- x\n- 2\n- null\n", "0:2+1 string, 1:2+1 number, 2:2+4 keyword"},
      {"? [a, 1]\n: c\n", "0:3+1 string, 0:6+1 number, 1:2+1 string"},
      {"a:", "0:0+1 property"},
      {"a: ''", "0:0+1 property, 0:3+2 string"},
      // Block scalars: the indicator only, never the content.
      {"b: |\n  text # not a comment\n", "0:0+1 property, 0:3+1 operator"},
      {"b: >-\n  text\n", "0:0+1 property, 0:3+1 operator"},
      // Comments only: a text without documents still has them.
      {"# a\n# b\n", "0:0+3 comment, 1:0+3 comment"},
      // Sorted by position, whatever the order of collection.
      {"# c\nk: v # d\n", "0:0+3 comment, 1:0+1 property, 1:3+1 string, 1:5+3 comment"},
  };
  for (const auto& c : cases)
    check(c.text, c.expected);
}

TEST(SemanticTokens, NumberForm) {
  for (const char* number : {"42", "-3", "1.5", "6e23", "1.0E-7", "0", " 7 "})
    EXPECT_EQ(analysis::semantic_tokens::plain_scalar_type(number), TokenType::Number) << number;
  for (const char* text : {"+1", ".5", "1.", "1e", "0x1F", "1_000", ".inf", "1.2.3", "-", "1e+"})
    EXPECT_EQ(analysis::semantic_tokens::plain_scalar_type(text), TokenType::String) << text;
  for (const char* word : {"~", "NULL", "True", "fAlSe", "YES", "no", "On", "OFF"})
    EXPECT_EQ(analysis::semantic_tokens::plain_scalar_type(word), TokenType::Keyword) << word;
  EXPECT_EQ(analysis::semantic_tokens::plain_scalar_type(" \t"), std::nullopt);
}

TEST(SemanticTokens, MultiLineScalarsGiveOneTokenPerLine) {
  const Case cases[] = {
      // The scalar's span takes in the comment and the line break: the tokens do not.
      {"a: first\n  second # c\nb: 1\n",
       "0:0+1 property, 0:3+5 string, 1:2+6 string, 1:9+3 comment, 2:0+1 property, 2:3+1 number"},
      {"a: \"x\n  y\" # c\n", "0:0+1 property, 0:3+2 string, 1:2+2 string, 1:5+3 comment"},
      // An empty line inside a quoted scalar gives no token.
      {"a: 'x\n\n  y'\n", "0:0+1 property, 0:3+2 string, 2:2+2 string"},
      {"{\"a\n b\": 1}", "0:1+2 property, 1:1+2 property, 1:5+1 number"},
  };
  for (const auto& c : cases)
    check(c.text, c.expected);
}

TEST(SemanticTokens, CommentsOfATextThatDidNotLoad) {
  // The stream stops at the first error: comments before it count, those after it do not.
  const Loaded broken("# one\na: 1\n b: 2\n# two\n");
  ASSERT_FALSE(broken.loaded);
  EXPECT_EQ(describe(analysis::semantic_tokens::raw_tokens(broken.documents, *broken.index)),
            "0:0+5 comment");
}

TEST(SemanticTokens, CrlfAndCharactersOutsideTheBasicPlane) {
  check(analysis_testing::crlf("a: 1 # x\nb: \"q\n  r\"\n"),
        "0:0+1 property, 0:3+1 number, 0:5+3 comment, 1:0+1 property, 1:3+2 string, "
        "2:2+2 string");
  const std::string e(analysis_testing::kEmoji);
  const std::string text = "k" + e + ": v" + e + " # " + e + "\n";
  check(text, "0:0+3 property, 0:5+3 string, 0:9+4 comment",
        yaml_parser::ColumnUnit::Utf16CodeUnits);
  check(text, "0:0+2 property, 0:4+2 string, 0:7+3 comment", yaml_parser::ColumnUnit::ScalarValues);
  // The relative encoding counts UTF-16 code units too.
  const Loaded loaded(text, yaml_parser::ColumnUnit::Utf16CodeUnits);
  EXPECT_EQ(analysis::semantic_tokens::semantic_tokens(loaded.documents, *loaded.index),
            (std::vector<std::uint32_t>{0, 0, 3, 0, 0, 0, 5, 3, 1, 0, 0, 4, 4, 6, 0}));
}

} // namespace
