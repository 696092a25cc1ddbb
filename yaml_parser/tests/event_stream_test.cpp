// The event stream end to end: documents, markers, comments, directives, scalars at the root,
// the errors the stream raises itself, and what comes out after an error.
#include "event_iter/parse_events.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace yaml_parser;

namespace {

// One token per event, with its span: "+DOC@0.0", "=VAL:a@0.1", "#@2.5", "=ALI*a@0.2".
std::string tokens(std::string_view text, std::string* error_out = nullptr) {
  EventIter it = parse_events(text);
  std::string out;
  while (auto item = it.next()) {
    if (auto* error = std::get_if<Error>(&*item)) {
      if (error_out) {
        *error_out = error->message + " @" + std::to_string(error->pos.byte_offset) + "/" +
                     std::to_string(error->pos.line) + "/" + std::to_string(error->pos.column);
      }
      break;
    }
    const auto& [event, span] = std::get<EventItem>(*item);
    if (!out.empty())
      out += ' ';
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, Event::StreamStart>)
            out += "+STR";
          if constexpr (std::is_same_v<T, Event::StreamEnd>)
            out += "-STR";
          if constexpr (std::is_same_v<T, Event::Comment>)
            out += "#" + std::string(e.text);
          if constexpr (std::is_same_v<T, Event::Alias>)
            out += "=ALI*" + std::string(e.name);
          if constexpr (std::is_same_v<T, Event::DocumentStart>)
            out += e.is_explicit ? "+DOC---" : "+DOC";
          if constexpr (std::is_same_v<T, Event::DocumentEnd>)
            out += e.is_explicit ? "-DOC..." : "-DOC";
          if constexpr (std::is_same_v<T, Event::SequenceStart>)
            out += "+SEQ";
          if constexpr (std::is_same_v<T, Event::SequenceEnd>)
            out += "-SEQ";
          if constexpr (std::is_same_v<T, Event::MappingStart>)
            out += "+MAP";
          if constexpr (std::is_same_v<T, Event::MappingEnd>)
            out += "-MAP";
          if constexpr (std::is_same_v<T, Event::Scalar>) {
            out += "=VAL";
            if (e.meta && e.meta->anchor)
              out += "&" + std::string(*e.meta->anchor);
            out += ":" + std::string(e.value.view());
          }
        },
        event.kind);
    out += "@" + std::to_string(span.start) + "." + std::to_string(span.end);
  }
  return out;
}

struct StreamCase {
  std::string text;
  std::string events;
  std::string error; // "message @byte/line/column", empty when none
};

void check(const std::vector<StreamCase>& cases) {
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(tokens(c.text, &error), c.events) << testing::PrintToString(c.text);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.text);
  }
}

TEST(EventStream, DocumentsAndMarkers) {
  check({
      {"", "+STR@0.0 -STR@0.0", ""},
      {"\n  \n", "+STR@0.0 -STR@4.4", ""},
      {"# c\n", "+STR@0.0 # c@0.3 -STR@4.4", ""},
      {"---\n", "+STR@0.0 +DOC---@0.3 -DOC@4.4 -STR@4.4", ""},
      {"a\n---\nb\n",
       "+STR@0.0 +DOC@0.0 =VAL:a@0.1 -DOC@2.2 +DOC---@2.5 =VAL:b@6.7 -DOC@8.8 -STR@8.8", ""},
      {"a\n...\n# c\n---\nb\n",
       "+STR@0.0 +DOC@0.0 =VAL:a@0.1 -DOC...@2.5 # c@6.9 +DOC---@10.13 =VAL:b@14.15 -DOC@16.16 "
       "-STR@16.16",
       ""},
      {"...\n", "+STR@0.0 -STR@4.4", ""},
      {"--- text\n", "+STR@0.0 +DOC---@0.3 =VAL:text@4.8 -DOC@9.9 -STR@9.9", ""},
      {"--- # note\n", "+STR@0.0 +DOC---@0.3 # note@4.10 -DOC@11.11 -STR@11.11", ""},
      {"a\n... # end\n", "+STR@0.0 +DOC@0.0 =VAL:a@0.1 -DOC...@2.5 # end@6.11 -STR@12.12", ""},
      {"\xEF\xBB\xBF"
       "a\n",
       "+STR@0.0 +DOC@0.0 =VAL:a@3.4 -DOC@5.5 -STR@5.5", ""},
  });
}

// A comment after a one-line value ends the value there: the scalar, then the comment, whichever
// way the key line is read (a plain key in a mapping already open, one that opens a mapping, a
// quoted key, a key after a dedent), and never a continuation of the value from the next line.
TEST(EventStream, CommentAfterAOneLineValue) {
  check({
      {"a: 1 # one\n",
       "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:a@0.1 =VAL:1@3.4 # one@5.10 -MAP@11.11 "
       "-DOC@11.11 -STR@11.11",
       ""},
      {"a: 1\nb: x y\t# two\n  more\n",
       "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:a@0.1 =VAL:1@3.4 =VAL:b@5.6 =VAL:x y@8.11 # two@12.17",
       "unexpected indented content after mapping value @18/3/0"},
      {"k:\n  \"q\": v #c\n  r: w  #\nz: 2 # end\n",
       "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:k@0.1 +MAP@5.5 =VAL:q@5.8 =VAL:v@10.11 #c@12.14 "
       "=VAL:r@17.18 =VAL:w@20.21 #@23.24 -MAP@25.25 =VAL:z@25.26 =VAL:2@28.29 # end@30.35 "
       "-MAP@36.36 -DOC@36.36 -STR@36.36",
       ""},
      // "#" without a blank before it is part of the value
      {"a: b#c # d\n",
       "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:a@0.1 =VAL:b#c@3.6 # d@7.10 -MAP@11.11 "
       "-DOC@11.11 -STR@11.11",
       ""},
  });
}

// A byte-order mark is no part of the first line: a line that held only the mark is blank (no
// empty document before "---"), a "#" right after it starts a comment, indentation and columns
// are counted after it.
TEST(EventStream, ByteOrderMark) {
#define BOM "\xEF\xBB\xBF"
  check({
      {BOM "\n--- x", "+STR@0.0 +DOC---@4.7 =VAL:x@8.9 -DOC@9.9 -STR@9.9", ""},
      {BOM "  \t\n--- x", "+STR@0.0 +DOC---@7.10 =VAL:x@11.12 -DOC@12.12 -STR@12.12", ""},
      {BOM, "+STR@0.0 -STR@3.3", ""},
      {BOM "\n", "+STR@0.0 -STR@4.4", ""},
      {BOM "# keep me\n", "+STR@0.0 # keep me@3.12 -STR@13.13", ""},
      {BOM "# keep me\nkey: value\n",
       "+STR@0.0 # keep me@3.12 +DOC@13.13 +MAP@13.13 =VAL:key@13.16 =VAL:value@18.23 -MAP@24.24 "
       "-DOC@24.24 -STR@24.24",
       ""},
      {BOM "  - a\n  - b",
       "+STR@0.0 +DOC@0.0 +SEQ@5.5 =VAL:a@7.8 =VAL:b@13.14 -SEQ@14.14 -DOC@14.14 -STR@14.14", ""},
      {BOM "  a: 1\nb: 2", "+STR@0.0 +DOC@0.0 +MAP@5.5 =VAL:a@5.6 =VAL:1@8.9 -MAP@10.10",
       "unexpected content after document root node @10/2/0"},
      // Columns on the first line start after the mark.
      {BOM "--- &a a: 1", "+STR@0.0", "invalid content after document-start marker '---' @7/1/4"},
      {BOM "a: 1 # \x01", "+STR@0.0 +DOC@0.0 +MAP@3.3 =VAL:a@3.4",
       "non-printable character U+0001 is not allowed in comment @10/1/7"},
      // Only at the start of the text or of a document: inside one it is refused.
      {BOM "\n" BOM "--- x", "+STR@0.0 +DOC---@7.10 =VAL:x@11.12 -DOC@12.12 -STR@12.12", ""},
      {BOM BOM "a", "+STR@0.0 +DOC@0.0", "invalid character U+FEFF in document @3/1/0"},
      {"a\n" BOM "b", "+STR@0.0 +DOC@0.0 =VAL:a@0.1",
       "invalid character U+FEFF in document @2/2/0"},
  });
#undef BOM
}

// Every place a comment may stand applies the one rule to its characters: a character outside
// the printable set is refused at that character, with the same message and kind; printable
// ones (tab, U+0085, U+FEFF) pass. "@" marks where the character goes.
TEST(EventStream, CommentCharactersFollowOneRule) {
  const std::vector<std::pair<const char*, std::string>> places = {
      {"own line", "# @\na: 1\n"},
      {"indented own line", "a:\n  b: 1\n  # @\n"},
      {"after a plain scalar", "a: 1 # @\n"},
      {"after a plain continuation line", "a: b\n  c # @\n"},
      {"after a key", "a: # @\n  b\n"},
      {"after a sequence dash", "- # @\n  b\n"},
      {"after a dash and a scalar", "- a # @\n"},
      {"after an explicit key", "? # @\n: b\n"},
      {"after an explicit value", "? a\n: # @\n"},
      {"after ---", "--- # @\na: 1\n"},
      {"after --- and a scalar", "--- a # @\n"},
      {"after ...", "a\n... # @\n"},
      {"after a %YAML directive", "%YAML 1.2 # @\n---\na: 1\n"},
      {"after a %TAG directive", "%TAG ! tag:x, # @\n---\na: 1\n"},
      {"after a reserved directive", "%FOO bar # @\n---\na: 1\n"},
      {"after a literal header", "a: |  # @\n  x\n"},
      {"after a folded header on ---", "--- >- # @\n x\n"},
      {"after a double-quoted scalar", "a: \"b\" # @\n"},
      {"after a single-quoted scalar", "a: 'b' # @\n"},
      {"after a multi-line quoted scalar", "a: \"b\n  c\" # @\n"},
      {"after a quoted scalar on ---", "--- \"a\" # @\n"},
      {"after an anchor", "a: &x # @\n  b\n"},
      {"after a tag", "!t # @\nb\n"},
      {"after an alias", "- &a x\n- *a # @\n"},
      {"inside a flow sequence", "[a, # @\n b]\n"},
      {"inside a flow mapping", "{a: b # @\n}\n"},
      {"after a quoted scalar in a flow collection", "[\"a\" # @\n]\n"},
      {"after a flow collection", "a: [b] # @\n"},
  };
  const auto error_of = [](const std::string& text) -> std::optional<Error> {
    EventIter it = parse_events(text);
    while (auto item = it.next()) {
      if (auto* error = std::get_if<Error>(&*item))
        return *error;
    }
    return std::nullopt;
  };
  for (const auto& [name, pattern] : places) {
    const std::size_t at = pattern.find('@');
    const std::size_t line_start =
        pattern.rfind('\n', at) == std::string::npos ? 0 : pattern.rfind('\n', at) + 1;
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(pattern.begin(), pattern.begin() + at, '\n'));
    for (const auto& [bad, code] :
         std::vector<std::pair<std::string, std::string>>{{std::string(1, '\0'), "0000"},
                                                          {"\x01", "0001"},
                                                          {"\x7F", "007F"},
                                                          {"\xC2\x9F", "009F"},
                                                          {"\xEF\xBF\xBE", "FFFE"}}) {
      std::string text = pattern;
      text.replace(at, 1, bad);
      const auto error = error_of(text);
      ASSERT_TRUE(error) << name << " U+" << code;
      EXPECT_EQ(error->message, "non-printable character U+" + code + " is not allowed in comment")
          << name;
      EXPECT_EQ(error->pos, (Pos{at, line, at - line_start})) << name << " U+" << code;
      EXPECT_EQ(error->kind, ErrorKind::InvalidCharacter) << name;
    }
    std::string text = pattern;
    text.replace(at, 1, "\t\xC2\x85\xEF\xBB\xBF");
    const auto error = error_of(text);
    EXPECT_FALSE(error) << name << ": " << error->message;
  }
}

TEST(EventStream, RootScalars) {
  check({
      // root continuation lines fold
      {"a\nb\n", "+STR@0.0 +DOC@0.0 =VAL:a b@0.4 -DOC@4.4 -STR@4.4", ""},
      {"'a'\nb\n", "+STR@0.0 +DOC@0.0 =VAL:a@0.3",
       "unexpected content after document root node @4/2/0"},
      {"a # c\n", "+STR@0.0 +DOC@0.0 =VAL:a@0.1 # c@2.5 -DOC@6.6 -STR@6.6", ""},
      {"\"v\" # c\n", "+STR@0.0 +DOC@0.0 =VAL:v@0.3 # c@4.7 -DOC@8.8 -STR@8.8", ""},
      {"'x' y\n", "+STR@0.0 +DOC@0.0", "unexpected content after quoted scalar @3/1/3"},
      {"\"x\" y\n", "+STR@0.0 +DOC@0.0", "unexpected content after quoted scalar @3/1/3"},
      {"\"x\"# c\n", "+STR@0.0 +DOC@0.0", "comment requires at least one space before '#' @3/1/3"},
      // the scalar after "---" folds its continuation lines, at any indentation
      {"--- a\nb\n", "+STR@0.0 +DOC---@0.3 =VAL:a b@4.8 -DOC@8.8 -STR@8.8", ""},
      {"--- a\n  b\n", "+STR@0.0 +DOC---@0.3 =VAL:a b@4.10 -DOC@10.10 -STR@10.10", ""},
      // its comment follows it
      {"--- text # c\n", "+STR@0.0 +DOC---@0.3 =VAL:text@4.8 # c@9.12 -DOC@13.13 -STR@13.13", ""},
      {"--- a\n# c\nb\n", "+STR@0.0 +DOC---@0.3 =VAL:a@4.5 # c@6.9",
       "unexpected content after document root node @10/3/0"},
  });
}

TEST(EventStream, PropertiesAtTheEnd) {
  check({
      {"&x", "+STR@0.0 +DOC@0.0 =VAL&x:@2.2 -DOC@2.2 -STR@2.2", ""},
      // properties left at a marker become an empty node of their own document
      {"&x\n---\nb\n",
       "+STR@0.0 +DOC@0.0 =VAL&x:@3.3 -DOC@3.3 +DOC---@3.6 =VAL:b@7.8 -DOC@9.9 -STR@9.9", ""},
      {"&x\n...\n", "+STR@0.0 +DOC@0.0 =VAL&x:@3.3 -DOC...@3.6 -STR@7.7", ""},
  });
}

TEST(EventStream, Errors) {
  check({
      {"%YAML 1.2\na\n", "+STR@0.0",
       "directives must be followed by a '---' document-start marker @10/2/0"},
      {"%YAML 1.2\n", "+STR@0.0",
       "directives must be followed by a '---' document-start marker @10/2/0"},
      {"\tkey: v\n", "+STR@0.0 +DOC@0.0",
       "tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
       "6.1) @0/1/0"},
      {"a\n\xEF\xBB\xBF"
       "b\n",
       "+STR@0.0 +DOC@0.0 =VAL:a@0.1", "invalid character U+FEFF in document @2/2/0"},
      {"]\n", "+STR@0.0 +DOC@0.0", "unexpected ']' outside flow collection @0/1/0"},
      {"\x01\n", "+STR@0.0 +DOC@0.0", "invalid character U+0001 in document @0/1/0"},
      // a line no scanner accepts is an error, never silently dropped
      {"@foo\n", "+STR@0.0 +DOC@0.0", "invalid character U+0040 in document @0/1/0"},
      {"`x\n", "+STR@0.0 +DOC@0.0", "invalid character U+0060 in document @0/1/0"},
      {"key: @foo\n", "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:key@0.3",
       "invalid character U+0040 in document @5/1/5"},
      {"\xFF", "", "invalid UTF-8 byte 0xFF in text @0/1/0"},
      {"\xC3\xA9\n\xC3(", "", "invalid UTF-8 byte 0xC3 in text @3/2/0"},
  });
}

// Content the stream would otherwise turn into a second root, a wrong tree or nothing at all.
TEST(EventStream, NoSilentSecondRoot) {
  check({
      {"*a\nb\n", "+STR@0.0 +DOC@0.0 =ALI*a@0.2",
       "unexpected content after document root node @3/2/0"},
      {"*a b\n", "+STR@0.0 +DOC@0.0", "unexpected content after alias node @3/1/3"},
      {" - x\ny\n", "+STR@0.0 +DOC@0.0 +SEQ@1.1 =VAL:x@3.4 -SEQ@5.5",
       "unexpected content after document root node @5/2/0"},
      {"a: b\n&x\n", "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:a@0.1 =VAL:b@3.4",
       "node property is not indented enough for this context @5/2/0"},
      {"&a\n*a\n", "+STR@0.0 +DOC@0.0", "alias node cannot have an anchor property @3/2/0"},
      {"- 'a'\n  &x\n- b\n", "+STR@0.0 +DOC@0.0 +SEQ@0.0 =VAL:a@2.5",
       "unexpected indented content after sequence entry @6/2/0"},
      // a value level with its key is no value (only a "- " sequence may stand there)
      {"a:\nbc0\n", "+STR@0.0 +DOC@0.0 +MAP@0.0 =VAL:a@0.1",
       "invalid content at block mapping indent level: expected mapping key @3/2/0"},
      // a "?" key inside a "?" key: both keys get their empty values, the stream stays balanced
      {"? ?\n",
       "+STR@0.0 +DOC@0.0 +MAP@0.0 +MAP@2.2 =VAL:@4.4 =VAL:@4.4 -MAP@4.4 =VAL:@4.4 -MAP@4.4 "
       "-DOC@4.4 -STR@4.4",
       ""},
      {"  \t- x\n", "+STR@0.0 +DOC@0.0",
       "tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
       "6.1) @0/1/0"},
  });
}

TEST(EventStream, NothingAfterAnError) {
  // the comment after "b" is queued with the scalar; the error comes after it, then nothing
  EventIter it = parse_events("- a\n- b # c\n]\n- d\n");
  std::vector<std::size_t> kinds;
  bool saw_error = false;
  std::size_t after_error = 0;
  while (auto item = it.next()) {
    if (std::holds_alternative<Error>(*item)) {
      saw_error = true;
      continue;
    }
    if (saw_error)
      ++after_error;
  }
  EXPECT_TRUE(saw_error);
  EXPECT_EQ(after_error, 0u);
  EXPECT_FALSE(it.next());
}

} // namespace
