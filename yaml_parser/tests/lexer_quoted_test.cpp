// The quoted-scalar scanners: values, spans, what they leave in the lexer, every error with its
// message, position and kind, and the 1 MiB limit at its value and one above.
#include "lexer/lexer.hpp"
#include "lexer/quoted/quoted.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

using yaml_parser::Error;
using yaml_parser::ErrorKind;
using yaml_parser::Lexer;
using yaml_parser::Pos;
using yaml_parser::QuotedTail;
using yaml_parser::ScalarToken;
using yaml_parser::Scanned;
using yaml_parser::Span;
namespace quoted = yaml_parser::lexer::quoted;

namespace {

constexpr std::size_t mib = 1024 * 1024;
const char* const too_long = "scalar exceeds maximum allowed length (1 MiB)";

enum class Style { Double, Single };

struct Call {
  Style style = Style::Double;
  bool check_indent = false;
  std::size_t parent_indent = 0;
};

Scanned<ScalarToken> run(Lexer& lexer, Call call) {
  return call.style == Style::Double
             ? lexer.try_consume_double_quoted(call.check_indent, call.parent_indent)
             : lexer.try_consume_single_quoted(call.parent_indent);
}

std::string describe(const std::string& text) { return testing::PrintToString(text); }

std::string describe(const Pos& p) {
  return "{" + std::to_string(p.byte_offset) + ", " + std::to_string(p.line) + ", " +
         std::to_string(p.column) + "}";
}

// Field by field, so that a failure prints readable values.
void expect_error(const Error& got, const Error& want) {
  EXPECT_EQ(got.message, want.message);
  EXPECT_EQ(describe(got.pos), describe(want.pos));
  EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind));
}

// A scalar scan: value, span, tail, and where the lexer stands afterwards; the slots the
// scanners never touch stay empty.
struct Ok {
  std::string text;
  std::string value;
  Span span;
  std::optional<std::pair<std::string, Pos>> tail;
  Pos after; ///< current_pos afterwards
};

void check_ok(const Ok& c, Call call) {
  SCOPED_TRACE(describe(c.text));
  Lexer lexer(c.text);
  auto result = run(lexer, call);
  if (auto* error = std::get_if<Error>(&result)) {
    ADD_FAILURE() << "error: " << error->message;
    return;
  }
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
  const auto& token = std::get<ScalarToken>(result);
  EXPECT_EQ(std::string(token.value.view()), c.value);
  EXPECT_EQ(token.span.start, c.span.start);
  EXPECT_EQ(token.span.end, c.span.end);
  if (c.tail) {
    ASSERT_TRUE(lexer.quoted_tail.has_value());
    EXPECT_EQ(std::string(lexer.quoted_tail->text), c.tail->first);
    EXPECT_EQ(describe(lexer.quoted_tail->pos), describe(c.tail->second));
  } else {
    EXPECT_FALSE(lexer.quoted_tail.has_value());
  }
  EXPECT_EQ(describe(lexer.current_pos), describe(c.after));
  EXPECT_FALSE(lexer.pending_error.has_value());
  EXPECT_FALSE(lexer.pending_comment.has_value());
}

// A failed scan: the error, and where the lexer stands afterwards.
struct Fail {
  std::string text;
  Error error;
  Pos after; ///< current_pos afterwards
};

void check_fail(const Fail& c, Call call) {
  SCOPED_TRACE(describe(c.text));
  Lexer lexer(c.text);
  auto result = run(lexer, call);
  ASSERT_TRUE(std::holds_alternative<Error>(result));
  expect_error(std::get<Error>(result), c.error);
  EXPECT_EQ(describe(lexer.current_pos), describe(c.after));
  EXPECT_FALSE(lexer.pending_error.has_value());
  EXPECT_FALSE(lexer.quoted_tail.has_value());
}

Error syntax(std::string message, Pos at) {
  return Error{std::move(message), at, ErrorKind::Syntax};
}
Error invalid(std::string message, Pos at) {
  return Error{std::move(message), at, ErrorKind::InvalidCharacter};
}

std::string indent_message(std::size_t expected, std::size_t found) {
  return "continuation line does not have enough indentation (expected at least " +
         std::to_string(expected) + " spaces, found " + std::to_string(found) + ")";
}

const char* const marker_message =
    "document marker '...' or '---' is not allowed inside a quoted scalar";

// ---------------------------------------------------------------------------------------------
// Double-quoted scalars

TEST(DoubleQuoted, OneLineValuesSpansAndTails) {
  const std::vector<Ok> cases = {
      {"\"a\\x41\\u00e9\"", "aA\xC3\xA9", {0, 13}, {}, {13, 1, 13}},
      {"\"\\0\"", std::string("\0", 1), {0, 4}, {}, {4, 1, 4}},
      {"\"\\a\"", "\x07", {0, 4}, {}, {4, 1, 4}},
      {"\"\\x85\"", "\xC2\x85", {0, 6}, {}, {6, 1, 6}},
      {"\"\\U0001F600\\uFEFF\"", "\xF0\x9F\x98\x80\xEF\xBB\xBF", {0, 18}, {}, {18, 1, 18}},
      // Every simple escape, the tab after a backslash included.
      {"\"\\0\\a\\b\\t\\\t\\n\\v\\f\\r\\e\\ \\\"\\/\\\\\\N\\_\\L\\P\"",
       std::string("\0\a\b\t\t\n\v\f\r\x1B \"/\\\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9", 24),
       {0, 38},
       {},
       {38, 1, 38}},
      // Hexadecimal escapes of any character are accepted, control characters included: the
      // value then holds the character.
      {"\"\\x1b\\u001b[0m\\u0007\\u0000\"",
       std::string("\x1B\x1B[0m\x07\0", 7),
       {0, 27},
       {},
       {27, 1, 27}},
      {"\"\\x7f\\x9F\\uFFFE\\U0000FFFF\\x01\"",
       "\x7F\xC2\x9F\xEF\xBF\xBE\xEF\xBF\xBF\x01",
       {0, 30},
       {},
       {30, 1, 30}},
      // Hexadecimal escapes producing breaks and tab are accepted; so are these raw characters.
      {"\"\\x09\\x0a\\x0D\\u0085\"", "\t\n\r\xC2\x85", {0, 20}, {}, {20, 1, 20}},
      {"\"a\x7F\xC2\x80\xEF\xBF\xBE\"", "a\x7F\xC2\x80\xEF\xBF\xBE", {0, 9}, {}, {9, 1, 6}},
      {"\"\"", "", {0, 2}, {}, {2, 1, 2}},
      {"\"a\" # c", "a", {0, 3}, std::pair{std::string(" # c"), Pos{3, 1, 3}}, {7, 1, 7}},
      {"\"a\"\n", "a", {0, 3}, {}, {4, 2, 0}},
      {"  \"x\":", "x", {2, 5}, std::pair{std::string(":"), Pos{5, 1, 5}}, {6, 1, 6}},
      // Columns count characters: 2-, 3- and 4-byte ones before the closing quote.
      {"\t\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"x",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {1, 12},
       std::pair{std::string("x"), Pos{12, 1, 6}},
       {13, 1, 7}},
      // An escaped quote is not the closing one.
      {"\"a\\\"b\" c", "a\"b", {0, 6}, std::pair{std::string(" c"), Pos{6, 1, 6}}, {8, 1, 8}},
  };
  for (const auto& c : cases)
    check_ok(c, {Style::Double});
}

TEST(DoubleQuoted, MultiLineFolding) {
  const std::vector<Ok> cases = {
      {"\"a\n  b\"", "a b", {0, 7}, {}, {7, 2, 4}},
      {"\"a\n\n  b\"\n", "a\nb", {0, 9}, {}, {9, 4, 0}},
      {"\"a\n \t\n\n b\"", "a\n\nb", {0, 10}, {}, {10, 4, 3}},
      {"\"a\\\n  b\"", "ab", {0, 8}, {}, {8, 2, 4}},
      // An escaped break removes only the break it stands before: each empty line after it is
      // still a line feed.
      {"\"a\\\n\nb\"", "a\nb", {0, 7}, {}, {7, 3, 2}},
      {"\"a\\\n\n  \nb\"", "a\n\nb", {0, 10}, {}, {10, 4, 2}},
      {"\"a\\\n  \\\nb\"", "ab", {0, 10}, {}, {10, 3, 2}},
      // Trailing blanks fold away; blanks before an escaped break and blanks from escapes stay.
      {"\"a  \nb\"", "a b", {0, 7}, {}, {7, 2, 2}},
      {"\"a\\t  \nb\"", "a\t b", {0, 9}, {}, {9, 2, 2}},
      {"\"a\\  \t\nb\"", "a  b", {0, 9}, {}, {9, 2, 2}},
      {"\"a \\\nb\"", "a b", {0, 7}, {}, {7, 2, 2}},
      {"\"a\n\"", "a ", {0, 4}, {}, {4, 2, 1}},
      {"\"\n\n\"", "\n", {0, 4}, {}, {4, 3, 1}},
      {"\"a\n b\\x41\n c\"", "a bA c", {0, 13}, {}, {13, 3, 3}},
      // CR LF and lone CR breaks; the span of a multi-line scalar ends after its last break.
      {"\"a\r\n b\"\r\nx", "a b", {0, 9}, {}, {9, 3, 0}},
      {"\"a\r\rb\"", "a\nb", {0, 6}, {}, {6, 3, 2}},
      // The tail of a closing continuation line, with a 2-byte character before the quote.
      {"\"a\n \xC3\xA9\" #c\n",
       "a \xC3\xA9",
       {0, 11},
       std::pair{std::string(" #c"), Pos{7, 2, 3}},
       {11, 3, 0}},
      // "..." followed by the quote is no marker.
      {"\"a\n...\"", "a ...", {0, 7}, {}, {7, 2, 4}},
  };
  for (const auto& c : cases)
    check_ok(c, {Style::Double});
}

TEST(DoubleQuoted, OneLineValueWithoutEscapesIsAViewIntoTheSource) {
  const std::string text = "\"plain text\" # c";
  Lexer lexer(text);
  auto result = lexer.try_consume_double_quoted(false, 0);
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
  const auto& token = std::get<ScalarToken>(result);
  EXPECT_TRUE(token.value.is_view());
  EXPECT_EQ(token.value.view().data(), text.data() + 1);

  Lexer escaped("\"a\\n\"");
  auto owned = escaped.try_consume_double_quoted(false, 0);
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(owned));
  EXPECT_FALSE(std::get<ScalarToken>(owned).value.is_view());
}

TEST(DoubleQuoted, NothingStartsHere) {
  for (const std::string text : {"", "a", "  'a'", "   ", "\n\"a\"", "# \"a\""}) {
    SCOPED_TRACE(describe(text));
    Lexer lexer(text);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lexer.try_consume_double_quoted(false, 0)));
    EXPECT_EQ(lexer.current_pos, (Pos{0, 1, 0}));
    if (!text.empty()) {
      EXPECT_NE(lexer.buf.peek_next(), nullptr);
    }
  }
}

TEST(DoubleQuoted, Errors) {
  const std::vector<Fail> cases = {
      {"\"\\q\"", syntax("invalid escape sequence '\\q'", {1, 1, 1}), {4, 1, 4}},
      {"\"ab\\x4\"", syntax("invalid escape sequence '\\x'", {3, 1, 3}), {7, 1, 7}},
      {"\"\\uD800\"", syntax("invalid escape sequence '\\u'", {1, 1, 1}), {8, 1, 8}},
      {"\"\\U00110000\"", syntax("invalid escape sequence '\\U'", {1, 1, 1}), {12, 1, 12}},
      {"\"\\xG0\"", syntax("invalid escape sequence '\\x'", {1, 1, 1}), {6, 1, 6}},
      // The whole character after the backslash is named.
      {"\"\xC3\xA9\\\xE2\x82\xAC\"",
       syntax("invalid escape sequence '\\\xE2\x82\xAC'", {3, 1, 2}),
       {8, 1, 5}},
      {"\"\\uDFFF\"", syntax("invalid escape sequence '\\u'", {1, 1, 1}), {8, 1, 8}},
      {"\"\\u202E\"",
       syntax("escape produces bidirectional control character U+202E", {1, 1, 1}),
       {8, 1, 8}},
      {"\"\\u200e\"",
       syntax("escape produces bidirectional control character U+200E", {1, 1, 1}),
       {8, 1, 8}},
      {"\"x\\U00002069\"",
       syntax("escape produces bidirectional control character U+2069", {2, 1, 2}),
       {13, 1, 13}},
      // Raw control characters, after 2-, 3- and 4-byte characters.
      {"\"a\x01"
       "b\"",
       invalid("non-printable character U+0001 is not allowed in double-quoted "
               "scalar",
               {2, 1, 2}),
       {5, 1, 5}},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x1B\"",
       invalid("non-printable character U+001B is not allowed in double-quoted scalar", {10, 1, 4}),
       {12, 1, 6}},
      // A control character in a later segment, after an escape.
      {"\"\\n\x02\"",
       invalid("non-printable character U+0002 is not allowed in double-quoted "
               "scalar",
               {3, 1, 3}),
       {5, 1, 5}},
      // Errors in an indented continuation line stand where the character stands.
      {"\"a\n   \xC3\xA9\\q\"", syntax("invalid escape sequence '\\q'", {8, 2, 4}), {11, 2, 7}},
      {"\"a\n \t\xF0\x9F\x98\x80\x03\"",
       invalid("non-printable character U+0003 is not allowed in double-quoted scalar", {9, 2, 3}),
       {11, 2, 5}},
      // Unterminated: at the end of the text.
      {"\"a\nb", syntax("unterminated double-quoted scalar", {4, 2, 1}), {4, 2, 1}},
      {"\"a\n", syntax("unterminated double-quoted scalar", {3, 2, 0}), {3, 2, 0}},
      {"\"a\\", syntax("unterminated double-quoted scalar", {3, 1, 3}), {3, 1, 3}},
      {"\"a\n\n  \n", syntax("unterminated double-quoted scalar", {7, 4, 0}), {7, 4, 0}},
      // Document markers end the text the scalar may span; the marker line is not taken.
      {"\"a\n--- x\"", syntax(marker_message, {3, 2, 0}), {3, 2, 0}},
      {"\"a\n\n...", syntax(marker_message, {4, 3, 0}), {4, 3, 0}},
      {"\"a\n---\t\"", syntax(marker_message, {3, 2, 0}), {3, 2, 0}},
  };
  for (const auto& c : cases)
    check_fail(c, {Style::Double});
}

TEST(DoubleQuoted, ContinuationIndentation) {
  // In a block collection a continuation line must be indented deeper than the collection.
  check_fail({"\"a\nb\"", syntax(indent_message(1, 0), {3, 2, 0}), {3, 2, 0}},
             {Style::Double, true, 0});
  check_fail({"  \"a\n  b\"", syntax(indent_message(3, 2), {5, 2, 0}), {5, 2, 0}},
             {Style::Double, true, 2});
  check_fail({"\"a\n\n\t  b\"", syntax(indent_message(1, 0), {4, 3, 0}), {4, 3, 0}},
             {Style::Double, true, 0});
  check_ok({"\"a\n   b\"", "a b", {0, 8}, {}, {8, 2, 5}}, {Style::Double, true, 2});
  // Blank lines are not held to the indentation.
  check_ok({"\"a\n\n   b\"", "a\nb", {0, 9}, {}, {9, 3, 5}}, {Style::Double, true, 2});
  // Outside a block collection the column does not matter.
  check_ok({"\"a\nb\"", "a b", {0, 5}, {}, {5, 2, 2}}, {Style::Double, false, 4});

  // The shallow line is left for the caller.
  Lexer lexer("\"a\n b\"");
  ASSERT_TRUE(std::holds_alternative<Error>(lexer.try_consume_double_quoted(true, 1)));
  ASSERT_NE(lexer.buf.peek_next(), nullptr);
  EXPECT_EQ(lexer.buf.peek_next()->content, " b\"");
}

TEST(DoubleQuoted, LengthLimit) {
  const std::string a_mib(mib, 'a');
  const std::string half(mib / 2, 'b');
  struct Case {
    std::string text;
    std::optional<Pos> error_at; ///< none: the value is exactly 1 MiB
  };
  const std::vector<Case> cases = {
      // One line, with and without escapes.
      {"\"" + a_mib + "\"", {}},
      {"\"" + a_mib + "a\"", Pos{1, 1, 1}},
      {"  \"\\n" + a_mib.substr(1) + "\"", {}},
      {"  \"\\n" + a_mib + "\"", Pos{3, 1, 3}},
      {"\"" + a_mib.substr(1) + "\\L\"", Pos{1, 1, 1}}, // the escape's 3 bytes cross the limit
      {"\"" + a_mib.substr(3) + "\\L\"", {}},
      // Several lines: the folding space counts; a line ending with trailing blanks does not
      // count them.
      {"\"" + half + "\n  " + half.substr(1) + "\"", {}},
      {"\"" + half + "\n  " + half + "\"", Pos{mib / 2 + 2, 2, 0}},
      {"\"" + a_mib.substr(1) + "   \n\"", {}},
      {"\"" + a_mib.substr(2) + "\\   \n\"", {}}, // the escaped blank stays
      {"\"" + a_mib.substr(1) + "\\   \n\"", Pos{mib + 5, 2, 0}},
      {"\"" + a_mib.substr(1) + "\\\n\n\"", {}},
      {"\"" + a_mib.substr(1) + "\n\n\n\"", Pos{mib + 3, 4, 0}},
      // An open line that alone is too long fails at its own start.
      {"\"x\n  " + a_mib + "a\n\"", Pos{5, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    Lexer lexer(c.text);
    auto result = lexer.try_consume_double_quoted(false, 0);
    if (c.error_at) {
      ASSERT_TRUE(std::holds_alternative<Error>(result));
      expect_error(std::get<Error>(result), syntax(too_long, *c.error_at));
    } else {
      ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
      EXPECT_EQ(std::get<ScalarToken>(result).value.view().size(), mib);
    }
  }
}

TEST(DoubleQuoted, TailSlotIsLeftAloneWithoutText) {
  Lexer lexer("\"a\"");
  lexer.quoted_tail = QuotedTail{"earlier", Pos{9, 9, 9}};
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(lexer.try_consume_double_quoted(false, 0)));
  ASSERT_TRUE(lexer.quoted_tail.has_value());
  EXPECT_EQ(lexer.quoted_tail->text, "earlier");
}

TEST(DoubleQuoted, LinesPushedBackStartAtTheirColumn) {
  // The rest of a marker line comes back as a line of its own, not at column 0.
  const std::string text = "--- \"a\" x\n";
  Lexer lexer(text);
  yaml_parser::Line rest{std::string_view(text).substr(4, 5), 4, 4, Pos{4, 1, 4},
                         yaml_parser::BreakKind::Lf};
  lexer.consume_line();
  lexer.prepend_inline_line(rest);
  auto result = lexer.try_consume_double_quoted(false, 0);
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
  EXPECT_EQ(std::get<ScalarToken>(result).span, (Span{4, 7}));
  ASSERT_TRUE(lexer.quoted_tail.has_value());
  EXPECT_EQ(lexer.quoted_tail->text, " x");
  EXPECT_EQ(lexer.quoted_tail->pos, (Pos{7, 1, 7}));
}

// ---------------------------------------------------------------------------------------------
// One line of a double-quoted scalar

TEST(ScanDoubleQuotedLine, Outcomes) {
  const Pos start{10, 3, 4};
  {
    auto r = quoted::scan_double_quoted_line("a\xC3\xA9\" rest", start, true);
    ASSERT_TRUE(std::holds_alternative<quoted::DoubleQuotedClosed>(r));
    auto& closed = std::get<quoted::DoubleQuotedClosed>(r);
    EXPECT_EQ(closed.value.text, "a\xC3\xA9");
    EXPECT_TRUE(closed.value.text.is_view());
    EXPECT_EQ(closed.rest, " rest");
    EXPECT_EQ(closed.after_quote, (Pos{14, 3, 7}));
  }
  {
    auto r = quoted::scan_double_quoted_line("a \\t \t", start, true);
    ASSERT_TRUE(std::holds_alternative<quoted::DoubleQuotedOpen>(r));
    auto& open = std::get<quoted::DoubleQuotedOpen>(r);
    EXPECT_EQ(open.value.text, "a \t");
    EXPECT_FALSE(open.escaped_break);
  }
  {
    auto r = quoted::scan_double_quoted_line("a \t", start, true);
    ASSERT_TRUE(std::holds_alternative<quoted::DoubleQuotedOpen>(r));
    EXPECT_EQ(std::get<quoted::DoubleQuotedOpen>(r).value.text, "a");
    EXPECT_TRUE(std::get<quoted::DoubleQuotedOpen>(r).value.text.is_view());
  }
  {
    auto r = quoted::scan_double_quoted_line("a \\", start, true);
    ASSERT_TRUE(std::holds_alternative<quoted::DoubleQuotedOpen>(r));
    EXPECT_EQ(std::get<quoted::DoubleQuotedOpen>(r).value.text, "a ");
    EXPECT_TRUE(std::get<quoted::DoubleQuotedOpen>(r).escaped_break);
  }
  {
    // With `all_printable` the caller vouches for the text: no control test.
    auto r = quoted::scan_double_quoted_line("a\x01\"", start, true);
    ASSERT_TRUE(std::holds_alternative<quoted::DoubleQuotedClosed>(r));
    auto bad = quoted::scan_double_quoted_line("a\x01\"", start, false);
    ASSERT_TRUE(std::holds_alternative<Error>(bad));
    EXPECT_EQ(std::get<Error>(bad).pos, (Pos{11, 3, 5}));
  }
}

TEST(ScanDoubleQuotedLine, PushIntoAppendsAndReleases) {
  std::string out = "x";
  quoted::DoubleQuotedValue owned{yaml_parser::MaybeOwnedText::owned("abc")};
  owned.push_into(out);
  quoted::DoubleQuotedValue view{yaml_parser::MaybeOwnedText::of_view("de")};
  view.push_into(out);
  EXPECT_EQ(out, "xabcde");
  EXPECT_TRUE(owned.text.empty());
}

// ---------------------------------------------------------------------------------------------
// Single-quoted scalars

TEST(SingleQuoted, Values) {
  const std::vector<Ok> cases = {
      {"'it''s'", "it's", {0, 7}, {}, {7, 1, 7}},
      {"''", "", {0, 2}, {}, {2, 1, 2}},
      {"''''", "'", {0, 4}, {}, {4, 1, 4}},
      {"'a''''b'", "a''b", {0, 8}, {}, {8, 1, 8}},
      {"'a\\n\"'", "a\\n\"", {0, 6}, {}, {6, 1, 6}},
      {"'a' # c", "a", {0, 3}, std::pair{std::string(" # c"), Pos{3, 1, 3}}, {7, 1, 7}},
      {"'a'\n", "a", {0, 3}, {}, {4, 2, 0}},
      {"  'a''' x", "a'", {2, 7}, std::pair{std::string(" x"), Pos{7, 1, 7}}, {9, 1, 9}},
      {"\t'\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'x",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {1, 12},
       std::pair{std::string("x"), Pos{12, 1, 6}},
       {13, 1, 7}},
      // Raw characters other than C0 controls pass.
      {"'\x7F\xC2\x80\xEF\xBF\xBF\t'", "\x7F\xC2\x80\xEF\xBF\xBF\t", {0, 9}, {}, {9, 1, 6}},
      // Several lines.
      {"'a''\nb'", "a' b", {0, 7}, {}, {7, 2, 2}},
      {"'a\nb'", "a b", {0, 5}, {}, {5, 2, 2}},
      {"'a\n\nb'", "a\nb", {0, 6}, {}, {6, 3, 2}},
      {"'a \t\n \t\n\n  b  '", "a\n\nb  ", {0, 15}, {}, {15, 4, 6}},
      {"'a  \n  b  \n c'\n", "a b c", {0, 15}, {}, {15, 4, 0}},
      {"'\nb'", " b", {0, 4}, {}, {4, 2, 2}},
      {"'a\n'", "a ", {0, 4}, {}, {4, 2, 1}},
      {"'a\n\n  '", "a\n", {0, 7}, {}, {7, 3, 3}},
      {"'x''\n y''''\n ''z'", "x' y'' 'z", {0, 17}, {}, {17, 3, 5}},
      {"'a\r\n b'\r\n", "a b", {0, 9}, {}, {9, 3, 0}},
      {"'a\n \xC3\xA9' #c\n",
       "a \xC3\xA9",
       {0, 11},
       std::pair{std::string(" #c"), Pos{7, 2, 3}},
       {11, 3, 0}},
      {"'a\n ...'", "a ...", {0, 8}, {}, {8, 2, 5}},
  };
  for (const auto& c : cases)
    check_ok(c, {Style::Single});
}

TEST(SingleQuoted, OneLineValueWithoutPairsIsAViewIntoTheSource) {
  const std::string text = "'plain text' # c";
  Lexer lexer(text);
  auto result = lexer.try_consume_single_quoted(0);
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
  EXPECT_TRUE(std::get<ScalarToken>(result).value.is_view());
  EXPECT_EQ(std::get<ScalarToken>(result).value.view().data(), text.data() + 1);
}

TEST(SingleQuoted, NothingStartsHere) {
  for (const std::string text : {"", "a", "  \"a\"", "  ", "\n'a'"}) {
    SCOPED_TRACE(describe(text));
    Lexer lexer(text);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lexer.try_consume_single_quoted(0)));
    EXPECT_EQ(lexer.current_pos, (Pos{0, 1, 0}));
  }
}

TEST(SingleQuoted, Errors) {
  const std::vector<Fail> cases = {
      // Unterminated: at the opening quote.
      {"  'a\nb", syntax("unterminated single-quoted scalar", {2, 1, 2}), {6, 2, 1}},
      {"'a''", syntax("unterminated single-quoted scalar", {0, 1, 0}), {4, 1, 4}},
      {"\t'a\n\n", syntax("unterminated single-quoted scalar", {1, 1, 1}), {5, 3, 0}},
      {"'a\n--- x'", syntax(marker_message, {3, 2, 0}), {3, 2, 0}},
      {"'a\n\n...", syntax(marker_message, {4, 3, 0}), {4, 3, 0}},
      // Control characters on the closing first line, an open first line, a later line.
      {"'\xC3\xA9\x01'",
       invalid("non-printable character U+0001 is not allowed in single-quoted "
               "scalar",
               {3, 1, 2}),
       {5, 1, 4}},
      {"'a\x1F\nb'",
       invalid("non-printable character U+001F is not allowed in single-quoted "
               "scalar",
               {2, 1, 2}),
       {4, 2, 0}},
      {"'a\n \t\xE2\x82\xAC\x02'",
       invalid("non-printable character U+0002 is not allowed in "
               "single-quoted scalar",
               {8, 2, 3}),
       {10, 2, 5}},
      {"'a\n b\x7F\x04",
       invalid("non-printable character U+0004 is not allowed in single-quoted "
               "scalar",
               {6, 2, 3}),
       {7, 2, 4}},
  };
  for (const auto& c : cases)
    check_fail(c, {Style::Single});
  // A control character after the closing quote is the caller's business.
  check_ok({"'a' \x01", "a", {0, 3}, std::pair{std::string(" \x01"), Pos{3, 1, 3}}, {5, 1, 5}},
           {Style::Single});
}

TEST(SingleQuoted, ContinuationIndentation) {
  // At parent indentation 0 any column will do.
  check_ok({"'a\nb'", "a b", {0, 5}, {}, {5, 2, 2}}, {Style::Single, false, 0});
  check_ok({"'a\n  b'", "a b", {0, 7}, {}, {7, 2, 4}}, {Style::Single, false, 2});
  check_ok({"'a\n\nb'", "a\nb", {0, 6}, {}, {6, 3, 2}}, {Style::Single, false, 0});
  // The shallow line is taken with the error.
  check_fail({"'a\n b'", syntax(indent_message(2, 1), {3, 2, 0}), {6, 2, 3}},
             {Style::Single, false, 2});
  check_fail({"'a\n\n b'", syntax(indent_message(2, 1), {4, 3, 0}), {7, 3, 3}},
             {Style::Single, false, 2});
}

TEST(SingleQuoted, LengthLimit) {
  const std::string a_mib(mib, 'a');
  const std::string half(mib / 2, 'b');
  const std::string pairs(2 * mib, '\'');
  struct Case {
    std::string text;
    std::optional<Pos> error_at; ///< none: the value is exactly 1 MiB
  };
  const std::vector<Case> cases = {
      {"'" + a_mib + "'", {}},
      {"  '" + a_mib + "a'", Pos{2, 1, 2}},
      // Each "''" pair is one byte of the value.
      {"'" + pairs + "'", {}},
      {"'" + pairs + "a'", Pos{0, 1, 0}},
      // Several lines: at the position after the line that crosses the limit.
      {"'" + half + "\n" + half.substr(1) + "'", {}},
      {"'" + half + "\n" + half + "'", Pos{mib + 3, 2, mib / 2 + 1}},
      {"'" + half + "\n" + half + "\n'", Pos{mib + 3, 3, 0}},
      {"'" + a_mib.substr(1) + "\n\n'", {}},
      {"'" + a_mib + "\n\n'", Pos{mib + 3, 3, 0}},
      {"'" + pairs.substr(2) + "\n\n'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    Lexer lexer(c.text);
    auto result = lexer.try_consume_single_quoted(0);
    if (c.error_at) {
      ASSERT_TRUE(std::holds_alternative<Error>(result));
      expect_error(std::get<Error>(result), syntax(too_long, *c.error_at));
    } else {
      ASSERT_TRUE(std::holds_alternative<ScalarToken>(result));
      EXPECT_EQ(std::get<ScalarToken>(result).value.view().size(), mib);
    }
  }
}

TEST(SingleQuoted, TailSlotIsLeftAloneWithoutText) {
  Lexer lexer("'a\nb'\n");
  lexer.quoted_tail = QuotedTail{"earlier", Pos{9, 9, 9}};
  ASSERT_TRUE(std::holds_alternative<ScalarToken>(lexer.try_consume_single_quoted(0)));
  ASSERT_TRUE(lexer.quoted_tail.has_value());
  EXPECT_EQ(lexer.quoted_tail->text, "earlier");
}

TEST(UnescapeSingleQuoted, PairsBecomeOneQuote) {
  EXPECT_EQ(quoted::unescape_single_quoted("a''b''", 6), "a'b'");
  EXPECT_EQ(quoted::unescape_single_quoted("''''", 4), "''");
  EXPECT_EQ(quoted::unescape_single_quoted("it''s' tail", 5), "it's");
  EXPECT_EQ(quoted::unescape_single_quoted("x", 0), "");
  EXPECT_EQ(quoted::unescape_single_quoted("\xC3\xA9''\xF0\x9F\x98\x80", 8),
            "\xC3\xA9'\xF0\x9F\x98\x80");
}

} // namespace
