// Directive lines, the %TAG table and tag resolution: accepted directives with what they record,
// every refusal with its exact message, position and kind, and the limits at value and value + 1.
#include "event_iter/directive_scope.hpp"
#include "event_iter/directives.hpp"
#include "event_iter/state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace yaml_parser;
namespace dir = yaml_parser::event_iter::directives;
namespace ds = yaml_parser::event_iter::directive_scope;

namespace {

// What one run leaves behind. The iterator it came from is local to the helper, so a test can
// judge a run only by what is copied here.
struct Outcome {
  std::optional<Error> error;
  DirectiveScope scope;
  IterState state = IterState::BetweenDocs;
  Pos after; ///< the lexer's position once reading stopped
};

// Reads every leading "%" line of `text` the way the stream does between documents.
Outcome read_directives(std::string_view text) {
  // The text is often a temporary that dies with the caller's full expression, while the Outcome
  // lives on. Nothing kept in the Outcome may therefore point into it.
  EventIter it(text);
  it.state = IterState::BetweenDocs;
  Outcome out;
  // Peeking does not take the line, so the loop moves on only because try_consume_directive_line
  // consumes each "%" line, refused ones included. It stops at the first error, which means a case
  // with two lines has to fail on its last line for the final offset check to hold.
  while (!out.error) {
    // Null means the input has ended. The empty test must come before content[0], since a blank
    // line has no first character.
    const Line* line = it.lexer.buf.peek_next();
    if (!line || line->content.empty() || line->content[0] != '%')
      break;
    out.error = dir::try_consume_directive_line(it);
  }
  out.scope = it.directive_scope;
  out.state = it.state;
  out.after = it.lexer.current_pos;
  return out;
}

// Expected errors are compared whole, so a change in wording, position or kind fails the test.
// This helper serves faults of form and limits, the next one characters that may not appear at
// all.
Error syntax(std::string message, Pos pos) {
  return Error{std::move(message), pos, ErrorKind::Syntax};
}
Error invalid(std::string message, Pos pos) {
  return Error{std::move(message), pos, ErrorKind::InvalidCharacter};
}

// Numbers are read by value, so "01.002" equals 1.2 and a leading "+" is allowed on either part.
// Any minor from 0 to 255 passes with major 1, and blanks or a comment after the number are
// ignored.
TEST(Directives, YamlVersionsAccepted) {
  struct Case {
    std::string text;
    YamlVersionNumber version;
  };
  const std::vector<Case> cases = {
      {"%YAML 1.2", {1, 2}},      {"%YAML 1.1", {1, 1}},
      {"%YAML 1.9", {1, 9}},      {"%YAML 01.002", {1, 2}},
      {"%YAML +1.2", {1, 2}},     {"%YAML 1.2 # c", {1, 2}},
      {"%YAML \t1.2\t ", {1, 2}}, {"%YAML 1.255", {1, 255}},
      {"%YAML 1.+0", {1, 0}},     {"%YAML 1.2 #\xC2\x85\xEF\xBB\xBF", {1, 2}},
  };
  for (const auto& c : cases) {
    const Outcome out = read_directives(c.text + "\n---\n");
    EXPECT_EQ(out.error, std::nullopt) << c.text;
    EXPECT_EQ(out.scope.version, c.version) << c.text;
    EXPECT_EQ(out.scope.directive_count, 1u) << c.text;
    EXPECT_EQ(out.after, (Pos{c.text.size() + 1, 2, 0})) << c.text;
  }
}

// The position tells which check fired. A bad version number is blamed at its own first byte, a
// bad character in a comment at that character, and everything else at the start of the directive
// line. The version splits at the first dot, so "1.2.3" has major "1" and minor "2.3", which
// starts at offset 8. Quoted input is escaped in the message, so a tab shows as \t.
TEST(Directives, Refusals) {
  struct Case {
    std::string text;
    Error error;
  };
  // Pos holds byte offset, line and column in that order, with lines counted from 1 and the other
  // two from 0.
  const Pos start{0, 1, 0};
  const std::vector<Case> cases = {
      {"%YAML 2.0", syntax("unsupported YAML version 2.0: only 1.x is supported", {6, 1, 6})},
      {"%YAML  02.00", syntax("unsupported YAML version 2.0: only 1.x is supported", {7, 1, 7})},
      {"%YAML 256.0", syntax("malformed %YAML major version: \"256\"", {6, 1, 6})},
      {"%YAML x.1", syntax("malformed %YAML major version: \"x\"", {6, 1, 6})},
      {"%YAML +.1", syntax("malformed %YAML major version: \"+\"", {6, 1, 6})},
      {"%YAML a\"b\\.1", syntax("malformed %YAML major version: \"a\\\"b\\\\\"", {6, 1, 6})},
      {"%YAML 1.", syntax("malformed %YAML minor version: \"\"", {8, 1, 8})},
      {"%YAML 1.2.3", syntax("malformed %YAML minor version: \"2.3\"", {8, 1, 8})},
      {"%YAML 1.256", syntax("malformed %YAML minor version: \"256\"", {8, 1, 8})},
      {"%YAML 1.-1", syntax("malformed %YAML minor version: \"-1\"", {8, 1, 8})},
      // a comment needs a blank before it; glued on, it is part of the minor text
      {"%YAML 1.2#c", syntax("malformed %YAML minor version: \"2#c\"", {8, 1, 8})},
      // the minor text is checked before the major number's value
      {"%YAML 2.x", syntax("malformed %YAML minor version: \"x\"", {8, 1, 8})},
      {"%YAML 1.2 x",
       syntax("malformed %YAML directive: unexpected trailing content \"x\"", start)},
      {"%YAML 1.2\tx\ty",
       syntax("malformed %YAML directive: unexpected trailing content \"x\\ty\"", start)},
      {"%YAML 1", syntax("malformed %YAML directive: expected 'major.minor', got \"1\"", start)},
      {"%YAML", syntax("malformed %YAML directive: expected 'major.minor', got \"\"", start)},
      {"%YAML 1 \t",
       syntax("malformed %YAML directive: expected 'major.minor', got \"1 \\t\"", start)},
      {"%YAML 1.2\x01",
       invalid("directive parameter contains non-printable character U+0001", start)},
      {"%YAML 1.\xC2\x85\x7F",
       invalid("directive parameter contains non-printable character U+007F", start)},
      {"%YA\x01ML 1.2", invalid("directive name contains non-printable character U+0001", start)},
      {"%\xEF\xBB\xBF", invalid("directive name contains non-printable character U+FEFF", start)},
      {"%YAML 1.2\n%YAML 1.2",
       syntax("duplicate %YAML directive in the same document", {10, 2, 0})},
      {"%TAG !e !x", syntax("malformed %TAG handle: \"!e\" is not a valid tag handle", start)},
      {"%TAG e! !x", syntax("malformed %TAG handle: \"e!\" is not a valid tag handle", start)},
      {"%TAG !", syntax("malformed %TAG directive: expected 'handle prefix', got \"!\"", start)},
      {"%TAG", syntax("malformed %TAG directive: expected 'handle prefix', got \"\"", start)},
      {"%TAG ! ", syntax("malformed %TAG directive: missing prefix", start)},
      {"%TAG !\t\t", syntax("malformed %TAG directive: missing prefix", start)},
      {"%TAG ! !a b",
       syntax("malformed %TAG directive: unexpected trailing content after prefix", start)},
      {"%TAG !e! a\n%TAG !e! b", syntax("duplicate %TAG directive for handle \"!e!\"", {11, 2, 0})},
      {"%TAG ! %4",
       syntax("tag prefix contains character not allowed in URI at byte offset 0", start)},
      {"%TAG ! ,a",
       syntax("tag prefix contains character not allowed in URI at byte offset 0", start)},
      {"%TAG ! [a",
       syntax("tag prefix contains character not allowed in URI at byte offset 0", start)},
      {"%TAG ! a%zz",
       syntax("tag prefix contains character not allowed in URI at byte offset 1", start)},
      {"%TAG ! ab%4",
       syntax("tag prefix contains character not allowed in URI at byte offset 2", start)},
      {"%TAG ! a\xC3\xA9",
       syntax("tag prefix contains character not allowed in URI at byte offset 1", start)},
      {"%TAG ! a\x01",
       invalid("directive parameter contains non-printable character U+0001", start)},
      // a comment is checked as every comment is, at its character
      {"%TAG ! a # \x01",
       invalid("non-printable character U+0001 is not allowed in comment", {11, 1, 11})},
      {"%YAML 1.2 #\x01",
       invalid("non-printable character U+0001 is not allowed in comment", {11, 1, 11})},
      {"%FOO #\x7F",
       invalid("non-printable character U+007F is not allowed in comment", {6, 1, 6})},
      {"%FOO b\x7F", invalid("directive parameter contains non-printable character U+007F", start)},
  };
  for (const auto& c : cases) {
    const Outcome out = read_directives(c.text + "\n");
    EXPECT_EQ(out.error, c.error) << c.text;
    // A refusal ends the whole stream, not just the current document's directives.
    EXPECT_EQ(out.state, IterState::Done) << c.text;
    // the refused line is taken all the same
    EXPECT_EQ(out.after.byte_offset, c.text.size() + 1) << c.text;
  }
}

// The handles are declared as !z!, !, !!, !a-1! and come back in byte order, where "!!" sorts
// ahead of "!a-1!". The "# local" comment is not part of the prefix, and "![]," is accepted
// because "[", "]" and "," are barred only as a prefix's first character.
TEST(Directives, TagRecordedAndListedSorted) {
  const Outcome out = read_directives("%TAG !z! tag:z,2000:\n%TAG ! !a # local\n%TAG !! b:\n"
                                      "%TAG !a-1! ![],\n---\n");
  ASSERT_EQ(out.error, std::nullopt);
  EXPECT_EQ(out.scope.directive_count, 4u);
  EXPECT_FALSE(out.scope.version);
  const std::vector<TagDirective> expected = {
      {"!", "!a"}, {"!!", "b:"}, {"!a-1!", "![],"}, {"!z!", "tag:z,2000:"}};
  EXPECT_EQ(out.scope.tag_directives(), expected);
  // The built-in meaning of "!!" is not listed. Only handles that were declared appear.
  EXPECT_EQ(DirectiveScope{}.tag_directives(), std::vector<TagDirective>{});
}

// Unknown names, even an empty one as in a bare "%", still use up the per-document count, but they
// leave the version and the handle table untouched.
TEST(Directives, ReservedDirectivesCountButRecordNothing) {
  const Outcome out = read_directives("%FOO bar\n%\n%X \xC3\xA9 \f y\n---\n");
  EXPECT_EQ(out.error, std::nullopt);
  EXPECT_EQ(out.scope.directive_count, 3u);
  EXPECT_TRUE(out.scope.tag_handles.empty());
  EXPECT_FALSE(out.scope.version);
}

TEST(Directives, Limits) {
  // 64 directive lines of any kind pass; the 65th fails whatever it holds.
  std::string text = "%YAML 1.2\n%TAG !e! a\n";
  // Two directives are already in the text, so starting at 2 adds 62 more and brings the total to
  // exactly 64.
  for (int i = 2; i < 64; ++i)
    text += "%FOO\n";
  EXPECT_EQ(read_directives(text).error, std::nullopt);
  EXPECT_EQ(read_directives(text).scope.directive_count, 64u);
  // Taken before the append, because the error must point at the first byte of the 65th line.
  const std::size_t line65 = text.size();
  // This line is also a second %YAML, yet the count error is expected, so the count must be
  // checked before duplicates.
  text += "%YAML 1.2\n";
  EXPECT_EQ(read_directives(text).error,
            syntax("directive count exceeds maximum of 64 per document", {line65, 65, 0}));

  // The limit covers the whole handle with both "!" marks: 1 + 254 + 1 = 256 bytes.
  const std::string handle256 = "!" + std::string(254, 'h') + "!";
  const std::string handle257 = "!" + std::string(255, 'h') + "!";
  EXPECT_EQ(read_directives("%TAG " + handle256 + " p\n").error, std::nullopt);
  EXPECT_EQ(read_directives("%TAG " + handle257 + " p\n").error,
            syntax("tag handle exceeds maximum length of 256 bytes", {0, 1, 0}));

  const std::string prefix4096 = "p" + std::string(4095, 'x');
  const Outcome ok = read_directives("%TAG ! " + prefix4096 + "\n");
  EXPECT_EQ(ok.error, std::nullopt);
  EXPECT_EQ(ok.scope.tag_handles.at("!"), prefix4096);
  // unprintable parameters are refused before any length test
  EXPECT_EQ(read_directives("%TAG ! " + prefix4096 + "\x01\n").error,
            invalid("directive parameter contains non-printable character U+0001", {0, 1, 0}));
  // The added "%" makes the prefix 4097 bytes long and also opens no valid escape. The length
  // error wins, so length is tested before the URI characters.
  EXPECT_EQ(read_directives("%TAG ! " + prefix4096 + "%\n").error,
            syntax("tag prefix exceeds maximum length of 4096 bytes", {0, 1, 0}));
}

// No error is returned both for a directive that was taken and for a line that is none. A caller
// that loops must check for "%" itself, as read_directives does, or it would never advance.
TEST(Directives, NotADirectiveLineTakesNothing) {
  EventIter it("a\n");
  EXPECT_EQ(dir::try_consume_directive_line(it), std::nullopt);
  EXPECT_EQ(it.lexer.current_pos, (Pos{0, 1, 0}));
  EXPECT_EQ(it.directive_scope.directive_count, 0u);
}

// The result is the offset of the first byte that may not stand there, or nothing if all may. A
// broken escape is reported at its "%", not at the wrong digit, so "a%4g" gives 1. Only the form
// of an escape is checked, not the byte it stands for, so "%05:" passes. An empty prefix passes
// too; the directive reader is what refuses a missing one.
TEST(DirectiveScope, ValidateTagPrefix) {
  struct Case {
    std::string text;
    std::optional<std::size_t> bad;
  };
  const std::vector<Case> cases = {
      {"!", std::nullopt},
      {"tag:x.org,2000:", std::nullopt},
      {"!a[],%41", std::nullopt},
      {"~@_?=;:/.-+*)('&$#", std::nullopt},
      // an escape may open a prefix (a tag character); a "%" that opens none may not
      {"%41", std::nullopt},
      {"%05:", std::nullopt},
      {"%4", 0},
      {"%zz", 0},
      {",", 0},
      {"]", 0},
      {" ", 0},
      {"a%", 1},
      {"a%4", 1},
      {"a%4g", 1},
      {"a\"", 1},
      {"ab<", 2},
      {"a{", 1},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dir::validate_tag_prefix(c.text), c.bad) << c.text;
}

// Text without "%" comes back as a view, while any "%" yields an owned copy, even if nothing
// decodes, as in "100%". Each escape becomes one code point written as UTF-8: %C3 gives U+00C3,
// bytes C3 83, and is not joined with a following %A9. A "%" without two hex digits stays, so
// "%%41" gives "%A".
TEST(DirectiveScope, PercentDecodeAndResolvedTagCheck) {
  const MaybeOwnedText plain = ds::percent_decode("abc");
  EXPECT_TRUE(plain.is_view());
  EXPECT_EQ(plain, "abc");
  struct Case {
    std::string text;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"a%41b", "aAb"},
      {"%2F%2f", "//"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"100%", "100%"},
      {"%C3%A9", "\xC3\x83\xC2\xA9"},
      {"%00", std::string(1, '\0')},
      {"%%41", "%A"},
  };
  for (const auto& c : cases) {
    const MaybeOwnedText decoded = ds::percent_decode(c.text);
    EXPECT_FALSE(decoded.is_view()) << c.text;
    EXPECT_EQ(decoded.view(), c.decoded) << c.text;
  }

  // This check looks at finished tags and reports the first bad offset, just as the prefix check
  // does. Non-ASCII bytes, blanks, "{" and cut-off escapes are refused, while an empty tag passes.
  EXPECT_EQ(ds::validate_resolved_tag(""), std::nullopt);
  EXPECT_EQ(ds::validate_resolved_tag("tag:yaml.org,2002:a/b![]%2F"), std::nullopt);
  EXPECT_EQ(ds::validate_resolved_tag("a b"), 1u);
  EXPECT_EQ(ds::validate_resolved_tag("ab%2"), 2u);
  EXPECT_EQ(ds::validate_resolved_tag("a\xC3\xA9"), 1u);
  EXPECT_EQ(ds::validate_resolved_tag("a{"), 1u);
}

// The suffix is decoded once, put after the handle's prefix, and the joined text is then checked.
// "%2541" becomes "%41", a valid escape that is kept as is, while "%25zz" becomes "%zz" and fails
// at offset 18, the length of "tag:yaml.org,2002:". The result is not resolved again, so "!x-a"
// stays although it starts with "!". A lone "!" is never mapped, even when "!" has a declared
// prefix.
TEST(DirectiveScope, ResolveTag) {
  DirectiveScope defined;
  defined.tag_handles = {{"!e!", "!x-"}, {"!g!", "tag:g.org,2000:"}};
  DirectiveScope primary;
  primary.tag_handles = {{"!", "tag:p,2000:"}, {"!!", "s:"}};
  const DirectiveScope empty;
  // Differs in every field from a default start, so the test shows that errors carry the position
  // passed in.
  const Pos at{7, 2, 3};

  struct Case {
    const DirectiveScope* scope;
    std::string tag;
    std::string resolved; ///< empty: `error` is expected
    // True where the tag passes through unchanged and needs no copy. Any tag joined with a prefix
    // must own its text.
    bool is_view = false;
    std::string error = {};
  };
  const std::vector<Case> cases = {
      {&empty, "!!str", "tag:yaml.org,2002:str"},
      {&empty, "!local", "!local", true},
      {&empty, "!", "!", true},
      {&primary, "!", "!", true},
      {&empty, "tag:x,2000:a", "tag:x,2000:a", true},
      {&empty, "!e!x", "", false, "undefined tag handle: !e!"},
      {&defined, "!e!a", "!x-a"},
      {&defined, "!g!a%2Fb", "tag:g.org,2000:a/b"},
      {&defined, "!local", "!local", true},
      {&primary, "!local", "tag:p,2000:local"},
      {&primary, "!!x", "s:x"},
      {&empty, "!!a%2Fb", "tag:yaml.org,2002:a/b"},
      {&empty, "!!%C3%A9", "", false,
       "resolved tag contains character not allowed in URI at byte offset 18"},
      {&empty, "!!%00", "", false,
       "resolved tag contains character not allowed in URI at byte offset 18"},
      {&empty, "!!%25zz", "", false,
       "resolved tag contains character not allowed in URI at byte offset 18"},
      {&empty, "!!%2541", "tag:yaml.org,2002:%41"},
  };
  for (const auto& c : cases) {
    const ResolvedTag result = c.scope->resolve_tag(c.tag, at);
    if (c.resolved.empty()) {
      // A fatal check, because std::get on the wrong alternative throws.
      ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.tag;
      EXPECT_EQ(std::get<Error>(result), (Error{c.error, at, ErrorKind::Syntax})) << c.tag;
      continue;
    }
    const auto* text = std::get_if<MaybeOwnedText>(&result);
    // Also fatal, since the pointer is dereferenced right after.
    ASSERT_NE(text, nullptr) << c.tag;
    EXPECT_EQ(text->view(), c.resolved) << c.tag;
    EXPECT_EQ(text->is_view(), c.is_view) << c.tag;
  }
}

TEST(DirectiveScope, ResolvedTagLengthLimit) {
  DirectiveScope scope;
  scope.tag_handles = {{"!e!", "p"}};
  const Pos at{0, 1, 0};
  // The prefix "p" plus 4095 bytes makes exactly 4096. The tag passed in is a temporary, and
  // reading the result afterwards is valid because a joined tag owns its text.
  const ResolvedTag ok = scope.resolve_tag("!e!" + std::string(4095, 'a'), at);
  ASSERT_TRUE(std::holds_alternative<MaybeOwnedText>(ok));
  EXPECT_EQ(std::get<MaybeOwnedText>(ok).view().size(), 4096u);
  // decoding shrinks the suffix before the length is measured
  EXPECT_TRUE(std::holds_alternative<MaybeOwnedText>(
      scope.resolve_tag("!e!" + std::string(4094, 'a') + "%41", at)));
  // One more suffix byte makes 4097, the first length refused.
  EXPECT_EQ(std::get<Error>(scope.resolve_tag("!e!" + std::string(4096, 'a'), at)),
            (Error{"resolved tag exceeds maximum length of 4096 bytes", at, ErrorKind::Syntax}));
}

} // namespace
