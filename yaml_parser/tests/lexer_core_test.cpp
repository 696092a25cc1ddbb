// The lexer's line-level operations: comment lines, document markers and what follows them,
// blank lines and the byte-order mark.
#include "lexer/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yaml_parser;

namespace {

// A marker counts in column 0 when the line ends after it or a space or tab follows. So "---\t"
// passes, while " ---" fails on its indent and "----" and "---x" fail on their fourth character.
// Both predicates are asked about the same line, so a line accepted as one marker must be refused
// as the other.
TEST(LexerCore, MarkerTests) {
  struct Case {
    std::string line;
    bool directives_end;
    bool document_end;
  };
  const std::vector<Case> cases = {
      {"---", true, false},   {"--- x", true, false},   {"---\t", true, false},
      {"----", false, false}, {" ---", false, false},   {"---x", false, false},
      {"...", false, true},   {"... # c", false, true}, {"..x", false, false},
      {"--", false, false},
  };
  for (const auto& c : cases) {
    Lexer lexer(c.line);
    EXPECT_EQ(lexer.is_directives_end(), c.directives_end) << c.line;
    EXPECT_EQ(lexer.is_document_end(), c.document_end) << c.line;
  }
}

TEST(LexerCore, CommentLines) {
  struct Case {
    std::string text;
    std::string comment;
    Span span;
    // Offset in bytes, line from 1, column from 0 in characters. The last case has 8 bytes but 4
    // characters, hence {8, 1, 4}. Without a line break the position stays on the same line.
    Pos after;
  };
  const std::vector<Case> cases = {
      {"# note\nx", " note", {0, 6}, {7, 2, 0}},
      {"  \t# a \n", " a ", {3, 7}, {8, 2, 0}},
      {"#", "", {0, 1}, {1, 1, 1}},
      {"# \xC3\xA9\xF0\x9F\x98\x80", " \xC3\xA9\xF0\x9F\x98\x80", {0, 8}, {8, 1, 4}},
  };
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    EXPECT_TRUE(lexer.is_comment_line());
    auto result = lexer.try_consume_comment(4096);
    const auto* token = std::get_if<CommentToken>(&result);
    ASSERT_NE(token, nullptr) << c.text;
    EXPECT_EQ(token->text, c.comment);
    EXPECT_EQ(token->span, c.span);
    EXPECT_EQ(lexer.current_pos, c.after);
  }
}

TEST(LexerCore, NotACommentLine) {
  for (const std::string text : {"", "   ", "a # b", " \t"}) {
    Lexer lexer(text);
    EXPECT_FALSE(lexer.is_comment_line()) << text;
    // The monostate alternative means that no comment was found; it differs from Error, and the
    // position must not move.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lexer.try_consume_comment(4096)));
    EXPECT_EQ(lexer.current_pos, (Pos{0, 1, 0}));
  }
}

// A comment that is too long is reported at its '#', a bad character at the character itself. In "
// # \xC3\xA9\x01" the control is byte 6 but column 5, because the two-byte letter before it is one
// column.
TEST(LexerCore, CommentErrors) {
  struct Case {
    std::string text;
    std::string message;
    Pos pos;
    ErrorKind kind;
  };
  // The limit counts the bytes after '#', so '#' plus these 4096 passes although the line has 4097
  // bytes; one more 'x' fails.
  const std::string at_limit(4096, 'x');
  const std::vector<Case> cases = {
      {"  #" + at_limit + "x",
       "comment exceeds maximum allowed length (4096 bytes)",
       {2, 1, 2},
       ErrorKind::Syntax},
      {"  # \xC3\xA9\x01\n",
       "non-printable character U+0001 is not allowed in comment",
       {6, 1, 5},
       ErrorKind::InvalidCharacter},
      {"x\n  #\xC2\x9F\n",
       "non-printable character U+009F is not allowed in comment",
       {5, 2, 3},
       ErrorKind::InvalidCharacter},
  };
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    if (c.text[0] == 'x')
      lexer.consume_line();
    // Read after the optional consume_line, so that the later comparison covers the failed comment
    // call alone.
    const Pos before = lexer.current_pos;
    auto result = lexer.try_consume_comment(4096);
    const auto* error = std::get_if<Error>(&result);
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->pos, c.pos);
    EXPECT_EQ(error->kind, c.kind);
    EXPECT_EQ(lexer.current_pos, before) << "the line is not taken";
  }
  // exactly at the limit passes
  const std::string exact = "#" + at_limit;
  Lexer lexer(exact);
  EXPECT_TRUE(std::holds_alternative<CommentToken>(lexer.try_consume_comment(4096)));
}

// The two blank lines take bytes 0 to 3, so skipping them ends at {4, 3, 0} with the indented line
// still in the buffer. Peeking takes nothing.
TEST(LexerCore, SkipEmptyLinesAndPeekSecond) {
  Lexer lexer(" \t\n\n  x\ny\n");
  EXPECT_EQ(lexer.peek_second_line()->content, "");
  EXPECT_EQ(lexer.skip_empty_lines(), (Pos{4, 3, 0}));
  EXPECT_EQ(lexer.buf.peek_next()->content, "  x");
  EXPECT_EQ(lexer.peek_second_line()->content, "y");
  // Pushed-back lines come out last in, first out: after "p" the order is "p", "  x", and after
  // "q" it is "q", "p", "  x".
  lexer.prepend_inline_line(Line{"p", 0, 0, {}, BreakKind::Lf});
  EXPECT_EQ(lexer.peek_second_line()->content, "  x");
  lexer.prepend_inline_line(Line{"q", 0, 0, {}, BreakKind::Lf});
  EXPECT_EQ(lexer.peek_second_line()->content, "p");
}

TEST(LexerCore, ByteOrderMarkBetweenDocuments) {
  // The literal is split because a hex escape reads as many hex digits as follow, and the 'a'
  // would become part of "\xBF".
  Lexer lexer("\n\xEF\xBB\xBF"
              "a: 1\n");
  lexer.skip_blank_lines_between_docs();
  const Line* line = lexer.buf.peek_next();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->content, "a: 1");
  // The line feed and the three bytes of the mark count in the offset, 1 + 3 = 4, but the mark
  // takes no column and adds no indent.
  EXPECT_EQ(line->offset, 4u);
  EXPECT_EQ(line->pos, (Pos{4, 2, 0}));
  EXPECT_EQ(line->indent, 0u);
  // only one mark is removed per call
  Lexer twice("\xEF\xBB\xBF\xEF\xBB\xBFx");
  twice.skip_blank_lines_between_docs();
  EXPECT_EQ(twice.buf.peek_next()->content, "\xEF\xBB\xBFx");
}

// What consume_marker_line leaves behind for the event stream.
struct MarkerCase {
  std::string text;
  // Picks both the predicate that must accept the line and the argument passed to
  // consume_marker_line.
  bool document_end;
  // expectations (empty text = slot absent)
  std::string pushed_back;   // content of the line pushed back
  std::size_t pushed_indent; // its indent (the column of the rest)
  std::string inline_text;
  Span inline_span;
  std::string comment;
  Span comment_span;
  std::string error;
  Pos error_pos;
};

// The rest of a marker line goes to one of several places. Quoted scalars, properties, block
// headers, flow collections and aliases are pushed back as a line; plain text fills inline_scalar;
// a comment fills pending_comment; anything refused fills marker_error. "--- text # c" fills two
// slots. "&a b:c" is pushed back because its colon has no blank after it, while "&a key: v" is a
// mapping entry and is refused.
TEST(LexerCore, MarkerLineRest) {
  const std::vector<MarkerCase> cases = {
      {"---", false, "", 0, "", {}, "", {}, "", {}},
      {"--- ", false, "", 0, "", {}, "", {}, "", {}},
      {"---  \t ", false, "", 0, "", {}, "", {}, "", {}},
      {"--- # note", false, "", 0, "", {}, " note", {4, 10}, "", {}},
      {"... # note", true, "", 0, "", {}, " note", {4, 10}, "", {}},
      {"... x",
       true,
       "",
       0,
       "",
       {},
       "",
       {},
       "invalid content after document-end marker '...'",
       {4, 1, 4}},
      {"--- 'a'", false, "'a'", 4, "", {}, "", {}, "", {}},
      {"--- \"a\"", false, "\"a\"", 4, "", {}, "", {}, "", {}},
      {"--- !t x", false, "!t x", 4, "", {}, "", {}, "", {}},
      {"--- &a x", false, "&a x", 4, "", {}, "", {}, "", {}},
      {"--- &a", false, "&a", 4, "", {}, "", {}, "", {}},
      {"--- &a # c", false, "&a # c", 4, "", {}, "", {}, "", {}},
      {"--- &a b:c", false, "&a b:c", 4, "", {}, "", {}, "", {}},
      {"--- &a key: v",
       false,
       "",
       0,
       "",
       {},
       "",
       {},
       "invalid content after document-start marker '---'",
       {4, 1, 4}},
      {"--- &a key:",
       false,
       "",
       0,
       "",
       {},
       "",
       {},
       "invalid content after document-start marker '---'",
       {4, 1, 4}},
      {"--- text", false, "", 0, "text", {4, 8}, "", {}, "", {}},
      {"--- text # c", false, "", 0, "text", {4, 8}, " c", {9, 12}, "", {}},
      {"--- a: b", false, "", 0, "", {}, "", {}, "", {}}, // placeholder replaced below
      {"--- |2-", false, "|2-", 4, "", {}, "", {}, "", {}},
      // flow collections and aliases on the marker line are read as what they are
      {"--- [a, b]", false, "[a, b]", 4, "", {}, "", {}, "", {}},
      {"--- {}", false, "{}", 4, "", {}, "", {}, "", {}},
      {"--- *x", false, "*x", 4, "", {}, "", {}, "", {}},
      {"--- \xC3\xA9 |x", false, "", 0, "\xC3\xA9 |x", {4, 9}, "", {}, "", {}},
  };
  // Copied, because the "--- a: b" row gets its expected error inside the loop.
  for (auto c : cases) {
    if (c.text == "--- a: b") {
      c.error = "invalid content after document-start marker '---'";
      c.error_pos = {4, 1, 4};
    }
    // The extra line shows that just the marker line is taken.
    const std::string text = c.text + "\nnext";
    Lexer lexer(text);
    ASSERT_TRUE(c.document_end ? lexer.is_document_end() : lexer.is_directives_end());
    const auto [start, after] = lexer.consume_marker_line(c.document_end);
    EXPECT_EQ(start, (Pos{0, 1, 0})) << c.text;
    EXPECT_EQ(after, (Pos{c.text.size() + 1, 2, 0})) << c.text;
    const Line* next = lexer.buf.peek_next();
    ASSERT_NE(next, nullptr);
    if (c.pushed_back.empty()) {
      EXPECT_EQ(next->content, "next") << c.text;
    } else {
      EXPECT_EQ(next->content, c.pushed_back) << c.text;
      EXPECT_EQ(next->indent, c.pushed_indent) << c.text;
      // A pushed-back rest keeps its place in the source, so later errors and spans still point
      // into the marker line.
      EXPECT_EQ(next->pos, (Pos{4, 1, 4})) << c.text;
      EXPECT_EQ(next->break_kind, BreakKind::Lf);
    }
    EXPECT_EQ(lexer.inline_scalar.has_value(), !c.inline_text.empty()) << c.text;
    if (lexer.inline_scalar) {
      EXPECT_EQ(lexer.inline_scalar->first, c.inline_text);
      EXPECT_EQ(lexer.inline_scalar->second, c.inline_span);
    }
    EXPECT_EQ(lexer.pending_comment.has_value(), !c.comment.empty()) << c.text;
    if (lexer.pending_comment) {
      EXPECT_EQ(lexer.pending_comment->text, c.comment);
      EXPECT_EQ(lexer.pending_comment->span, c.comment_span);
    }
    EXPECT_EQ(lexer.marker_error.has_value(), !c.error.empty()) << c.text;
    if (lexer.marker_error) {
      EXPECT_EQ(lexer.marker_error->message, c.error);
      EXPECT_EQ(lexer.marker_error->pos, c.error_pos);
      EXPECT_EQ(lexer.marker_error->kind, ErrorKind::Syntax);
    }
  }
}

// A bad block header gets its own message, placed at the wrong character: '|' is byte 4 and 'x'
// byte 5. The rest is not pushed back then, so the buffer is empty.
TEST(LexerCore, MarkerLineBlockHeaderError) {
  Lexer lexer("--- |x\n");
  lexer.consume_marker_line(false);
  ASSERT_TRUE(lexer.marker_error);
  EXPECT_EQ(lexer.marker_error->message, "invalid block scalar indicator character 'x'");
  EXPECT_EQ(lexer.marker_error->pos, (Pos{5, 1, 5}));
  EXPECT_EQ(lexer.buf.peek_next(), nullptr);
}

TEST(LexerCore, InlineLineTakenMovesToSamePlace) {
  Lexer lexer("--- 'a'\nb");
  lexer.consume_marker_line(false);
  const Pos after_marker = lexer.current_pos;
  lexer.consume_line(); // the pushed-back rest
  EXPECT_EQ(lexer.current_pos, after_marker);
}

} // namespace
