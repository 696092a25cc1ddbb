// The formatter as tables of (input, options, expected output): layout of scalars, collections,
// documents and comments, and a row for each place where a naive layout would change data,
// write text that does not parse or lose a comment.
#include "editing/formatter/format_yaml.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace editing::formatter {
namespace {

// One table row. Rows are brace-initialised by position, so the order of the fields matters: a new
// field in the middle would shift the values of every table below.
struct Case {
  const char* name;
  // The YAML text as a C++ string, so some rows build it at run time, such as the one with a key
  // of 1100 characters.
  std::string input;
  // Changes the default options in place, so a row names only the settings it depends on. It must
  // hold a callable, because calling an empty std::function throws; rows without settings pass
  // `none`.
  std::function<void(YamlFormatOptions&)> options;
  // The whole output, compared byte for byte. With untouched options it ends in "\n" even where
  // the input has no final line break, as "a: 1" gives "a: 1\n"; text that comes back unchanged,
  // such as a syntax error, is the exception to layout rules.
  std::string expected;
};

// Keeps the defaults. Rows that use it therefore also pin the default values: changing a default
// in YamlFormatOptions changes what these rows expect.
void none(YamlFormatOptions&) {}

// Formats each row's input under its own options and compares the result with the expected text.
// Only the output is checked here: nothing loads it again or formats it a second time, so a wrong
// expected text in a table would go unnoticed by this function.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Built anew for each row, so that a setting such as CrLf in one row cannot leak into the
    // next.
    YamlFormatOptions options;
    c.options(options);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The row's name and
    // input go into the message because every row fails at this same line.
    EXPECT_EQ(format_yaml(c.input, options), c.expected) << c.name << "\ninput:\n" << c.input;
  }
}

// What surrounds the layout of nodes: line breaks, document markers, directives, and texts with
// nothing to lay out. Line breaks are read in any form and written in the one asked for, so lone
// "\r" input comes out with "\n" by default. A text that does not parse comes back as it was, and
// so does one that holds only comments, inner spacing included. The last rows pin the limits of
// the indent width: 0 is taken as 2, and 2 to the power of 40 as 16, which keeps a huge setting
// from producing huge lines.
TEST(FormatYaml, DriverLineEndingsAndDocuments) {
  // A "---" is added only where a document needs it: "a\n...\nb\n" gains one before b, while a
  // single document without markers stays without. Directives after an earlier document need the
  // "..." before them, since otherwise a "%" line could be read as content.
  run({
      {"final newline added", "a: 1", none, "a: 1\n"},
      {"final newline dropped", "a: 1", [](auto& o) { o.insert_final_newline = false; }, "a: 1"},
      {"crlf", "a: 1\nb: 2\n", [](auto& o) { o.line_ending = LineEnding::CrLf; },
       "a: 1\r\nb: 2\r\n"},
      {"crlf without final", "a: 1\nb: 2\n",
       [](auto& o) {
         // The chosen ending applies between lines as well as at the end, so the two settings have
         // to be tested together: one break remains, and it must be "\r\n".
         o.line_ending = LineEnding::CrLf;
         // Also removes a final break that the input has: "a: 1\nb: 2\n" ends after the 2.
         o.insert_final_newline = false;
       },
       "a: 1\r\nb: 2"},
      {"cr", "a: 1\nb: 2\n", [](auto& o) { o.line_ending = LineEnding::Cr; }, "a: 1\rb: 2\r"},
      {"cr-only input", "a:   1\r# c\rb: 2\r", none, "a: 1\n# c\nb: 2\n"},
      {"syntax error unchanged", "a: [1\n", none, "a: [1\n"},
      {"empty", "", none, ""},
      {"blank lines only", "\n\n  \n", none, ""},
      {"comment-only text unchanged", "# just a note\n\n#   another\n", none,
       "# just a note\n\n#   another\n"},
      {"explicit markers kept", "---\na: 1\n...\n", none, "---\na: 1\n...\n"},
      {"later documents get ---", "a: 1\n---\nb: 2\n", none, "a: 1\n---\nb: 2\n"},
      {"document after ... gets ---", "a\n...\nb\n", none, "a\n...\n---\nb\n"},
      {"comment after ... stays after it", "a: b\n...\n# x\n---\nc: [1]\n...\n# y\n", none,
       "a: b\n...\n# x\n---\nc: [1]\n...\n# y\n"},
      {"directives written back", "%YAML 1.2\n%TAG !e! tag:example.com,2000:\n---\n!e!x 1\n", none,
       "%YAML 1.2\n%TAG !e! tag:example.com,2000:\n---\n!e!x 1\n"},
      {"directives of a later document get ... first",
       "a: 1\n---\nb\n...\n%TAG !m! !my-\n--- # c\n!m!x y\n", none,
       "a: 1\n---\nb\n...\n%TAG !m! !my-\n---  # c\n!m!x y\n"},
      {"indent 0 counts as 2", "a:\n    b: 1\n", [](auto& o) { o.indent_width = 0; },
       "a:\n  b: 1\n"},
      {"huge indent capped at 16", "a:\n b: 1\n",
       [](auto& o) { o.indent_width = std::size_t{1} << 40; },
       "a:\n" + std::string(16, ' ') + "b: 1\n"},
  });
}

// Quotes go only if the plain text would still be read as the same string. 'hello' can lose them,
// '123' cannot, since plain it is an integer. The written style counts too: a quoted 'yes' keeps
// its quotes, for YAML 1.1 readers see a boolean there, but a plain yes gains none. Plain text
// over several lines is folded first: "x", an empty line and "y" make x, a line break and y, which
// is written as "x\ny" in double quotes.
TEST(FormatYaml, ScalarQuoting) {
  // Two layers of escapes meet in these rows: "\\x7F" is four characters of YAML, "\x7F" is one
  // byte. A C++ hex escape takes in every hex digit that follows, so a literal is split after \x85
  // where the next character is b; joined, it would be another escape.
  run({
      {"plain stays", "a: hello\n", none, "a: hello\n"},
      {"numbers and words stay plain", "a: 123\nb: true\nc: ~\nd: yes\n", none,
       "a: 123\nb: true\nc: ~\nd: yes\n"},
      {"needless quotes go", "a: \"hello\"\nb: 'it''s ok'\n", none, "a: hello\nb: it's ok\n"},
      {"preserve quotes", "a: \"hello\"\nb: 'x'\n", [](auto& o) { o.preserve_quotes = true; },
       "a: \"hello\"\nb: 'x'\n"},
      {"single quote preference for values only", "hello: \"world\"\nb: it's\n",
       [](auto& o) { o.single_quote = true; }, "hello: 'world'\nb: 'it''s'\n"},
      {"single quote preference leaves plain 1.1 numbers and indicators plain",
       "a: 0755\nb: 001\nc: yes\nd: -x\ne: 1:30\n", [](auto& o) { o.single_quote = true; },
       "a: 0755\nb: 001\nc: yes\nd: -x\ne: 1:30\n"},
      {"quotes that keep a string a string",
       "a: '123'\nb: \"0x1F\"\nc: '0o17'\nd: '-.Inf'\ne: 'true'\nf: '~'\ng: ''\n", none,
       "a: '123'\nb: \"0x1F\"\nc: '0o17'\nd: '-.Inf'\ne: 'true'\nf: '~'\ng: ''\n"},
      {"quotes that keep the text one scalar",
       "a: ',x'\nb: 'x:'\nc: '... x'\nd: '- x'\ne: 'a: b'\nf: 'a #b'\ng: '#x'\nh: '--- x'\n", none,
       "a: ',x'\nb: 'x:'\nc: '... x'\nd: '- x'\ne: 'a: b'\nf: 'a #b'\ng: '#x'\nh: '--- x'\n"},
      {"quotes that are not needed", "a: 'a#b'\nb: 'a:b'\nc: 'x-'\nd: '.x'\ne: '....'\n", none,
       "a: a#b\nb: a:b\nc: x-\nd: .x\ne: ....\n"},
      {"a leading indicator keeps its quotes for libyaml-family readers", "c: '-x'\nd: ':9001'\n",
       none, "c: '-x'\nd: ':9001'\n"},
      {"yaml 1.2 keeps the quotes of 1.1 words too", "a: 'yes'\nb: 'y'\nc: '1_000'\n", none,
       "a: 'yes'\nb: 'y'\nc: '1_000'\n"},
      {"plain 1.1 words stay plain under 1.1", "a: yes\nb: 0755\n",
       [](auto& o) { o.yaml_version = YamlVersion::V1_1; }, "a: yes\nb: 0755\n"},
      {"yaml 1.1 keeps them",
       "a: 'yes'\nb: 'y'\nc: 'n'\nd: '1_000'\ne: '0b1'\nf: '1:30'\ng: '2001-12-14'\nh: 'on'\n",
       [](auto& o) { o.yaml_version = YamlVersion::V1_1; },
       "a: 'yes'\nb: 'y'\nc: 'n'\nd: '1_000'\ne: '0b1'\nf: '1:30'\ng: '2001-12-14'\nh: 'on'\n"},
      // A raw U+0085 in a quoted scalar stays raw: YAML 1.1 readers fold it as a line break,
      // and "\N" would be the character itself to them.
      {"escapes",
       "a: \"a\\tb\"\nb: \"\\N\\uFEFF\\u2028\\u00A0x\"\nc: 'a\xC2\x85"
       "b'\n",
       none,
       "a: \"a\\tb\"\nb: \"\\N\\uFEFF\\L\\_x\"\nc: 'a\xC2\x85"
       "b'\n"},
      {"characters outside the printable set are escaped",
       "a:   \"f\x7Fo\"\nb: 'x\xC2\x90y'\nc: \"\xEF\xBF\xBF\"\n", none,
       "a: \"f\\x7Fo\"\nb: \"x\\x90y\"\nc: \"\\uFFFF\"\n"},
      {"escape-only characters switch single quotes to double", "a: 'C:\\dir'\n", none,
       "a: \"C:\\\\dir\"\n"},
      {"multi-line plain with an empty line", "a: x\n\n  y\n", none, "a: \"x\\ny\"\n"},
      {"written core tags kept",
       "a: !!str 123\nb: !!binary aGVsbG8=\nc: ! 12\nd: !!set {x}\ne: !!omap [a: 1]\n", none,
       "a: !!str 123\nb: !!binary aGVsbG8=\nc: ! 12\nd: !!set { x }\ne: !!omap [{ a: 1 }]\n"},
      {"anchors and tags", "a: &x !t v\nb: *x\nc: &e\nd: !!str\n", none,
       "a: &x !t v\nb: *x\nc: &e\nd: !!str \"\"\n"},
      {"alias key takes a spaced colon", "a: &k k\n*k : v\n", none, "a: &k k\n*k : v\n"},
  });
}

// Empty lines and extra spaces inside a block scalar are data, so the collapsing of blank lines
// done elsewhere must not reach them. A folded scalar may be joined, because a single break there
// reads as a space: "a b" and "c" become "a b c", while more-indented lines keep their breaks.
TEST(FormatYaml, BlockScalars) {
  // The indicator is recomputed for the new indentation. In the width 4 row, b moves to column 4
  // and its content to column 8, so "|2" becomes "|4", and x, with one space of its own, gets
  // nine. YAML allows a single digit from 1 to 9, so width 12 gives "|9", and " x" is written
  // after ten spaces in all.
  run({
      {"literal with empty lines kept", "a: |\n  x\n\n\n  y\n", none, "a: |\n  x\n\n\n  y\n"},
      {"leading empty lines", "a: |\n\n\n  x\n", none, "a: |\n\n\n  x\n"},
      {"whitespace-only lines kept", "a: |\n  x\n     \n  y\n", none, "a: |\n  x\n     \n  y\n"},
      {"keep chomping with its empty lines", "a: |+\n  x\n\n\nb: 1\n", none,
       "a: |+\n  x\n\n\nb: 1\n"},
      {"strip", "a: |-\n  x\nb: 1\n", none, "a: |-\n  x\nb: 1\n"},
      {"keep with no content", "- |+\n\n\n", none, "- |+\n\n\n"},
      {"indicator is content minus parent indentation", "a:\n  b: |2\n     x\n    y\n",
       [](auto& o) { o.indent_width = 4; }, "a:\n    b: |4\n         x\n        y\n"},
      {"indicator stays a digit for wide indents", "a: |1\n  x\n",
       [](auto& o) { o.indent_width = 12; }, "a: |9\n          x\n"},
      {"tab-led first line needs an indicator", "foo: |\n \t\nbar: 1\n", none,
       "foo: |2\n  \t\nbar: 1\n"},
      {"folded lines", "a: >\n  a b\n  c\n\n  d\n", none, "a: >\n  a b c\n\n  d\n"},
      {"folded more-indented lines", "a: >\n  a\n    b\n  c\n", none, "a: >\n  a\n    b\n  c\n"},
      {"folded leading empty lines", "a: >\n\n  x\n", none, "a: >\n\n  x\n"},
      {"header comment stays", "a: | # note\n  x\n", none, "a: | # note\n  x\n"},
      {"block scalar inside a flow collection after enforce", "a: [x]\n",
       [](auto& o) { o.enforce_block_style = true; }, "a:\n  - x\n"},
      {"root literal", "--- |\n  x\n", none, "---\n|\n  x\n"},
  });
}

// Layout of mappings and sequences in flow and block style. An item's content is aligned to the
// indent width: at width 4 the dash takes three spaces after it, while at width 1 there is no room
// for a dash and a space, so the mapping starts on the next line. The key of 1100 characters stays
// behind "?" because YAML limits an implicit key to 1024.
TEST(FormatYaml, Collections) {
  // With removal on, the last of equal keys stays in its own place: a, b, a, 1, '1', 1 leaves b,
  // the second a, '1' and the last 1. The integer 1 and the string '1' count as different keys.
  run({
      {"key of properties alone after an empty value", "{a, !!str : bar}\n",
       [](auto& o) { o.enforce_block_style = true; }, "a:\n? !!str\n: bar\n"},
      {"flow mapping", "a: {x: 1, y: 2}\n", none, "a: { x: 1, y: 2 }\n"},
      {"flow mapping without spacing", "a: {x: 1, y: 2}\n",
       [](auto& o) { o.bracket_spacing = false; }, "a: {x: 1, y: 2}\n"},
      {"flow sequence", "a: [1,   2]\n", none, "a: [1, 2]\n"},
      {"enforced block", "a: {x: 1}\nb: [1, 2]\n", [](auto& o) { o.enforce_block_style = true; },
       "a:\n  x: 1\nb:\n  - 1\n  - 2\n"},
      // The closing bracket may not stand at the key's column inside a block mapping: the
      // loader refuses a flow line that is not indented past the block's.
      {"broken flow: entries one level in, the closer with them",
       "key: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\n", [](auto& o) { o.print_width = 20; },
       "key: [\n  aaaaaaaaaa,\n  bbbbbbbbbb,\n  cccccccccc\n  ]\n"},
      {"flow items with flow indicators keep quotes", "a: [\"a, b\", x]\n", none,
       "a: [\"a, b\", x]\n"},
      {"block item with flow indicators goes quoted in flow", "a: ['x[0]']\n", none,
       "a: ['x[0]']\n"},
      {"nested sequence indented", "key:\n- a\n- b\n", none, "key:\n  - a\n  - b\n"},
      {"nested sequence not indented", "key:\n  - a\n", [](auto& o) { o.indent_sequences = false; },
       "key:\n- a\n"},
      {"empty collections with properties", "a: &x {}\nb: !t []\n",
       [](auto& o) { o.enforce_block_style = true; }, "a: &x {}\nb: !t []\n"},
      {"nested mapping with properties", "a: &x !t\n  b: 1\n", none, "a: &x !t\n  b: 1\n"},
      {"compact items", "- a: 1\n  b: 2\n", none, "- a: 1\n  b: 2\n"},
      {"compact items aligned for width 4", "- a: 1\n  b: 2\n", [](auto& o) { o.indent_width = 4; },
       "-   a: 1\n    b: 2\n"},
      {"compact items aligned for width 3", "- a: 1\n  b: 2\n", [](auto& o) { o.indent_width = 3; },
       "-  a: 1\n   b: 2\n"},
      {"items with width 1", "- a: 1\n  b: 2\n", [](auto& o) { o.indent_width = 1; },
       "-\n a: 1\n b: 2\n"},
      {"item mapping with anchor", "- &a\n  x: 1\n", none, "- &a\n  x: 1\n"},
      {"nested sequence item", "- - x\n  - y\n", none, "-\n  - x\n  - y\n"},
      {"complex key", "? [a, b]\n: v\n", [](auto& o) { o.enforce_block_style = true; },
       "? - a\n  - b\n: v\n"},
      {"empty key written explicitly", "foo: 1\n: bar\n", none, "foo: 1\n?\n: bar\n"},
      {"long key stays explicit", "? " + std::string(1100, 'k') + "\n: v\n", none,
       "? " + std::string(1100, 'k') + "\n: v\n"},
      {"empty plain value", "a:\nb: 1\n", none, "a:\nb: 1\n"},
      {"root mapping with anchor", "&a\nx: 1\n", none, "&a\nx: 1\n"},
      {"duplicate keys by resolved tag and value", "a: 1\nb: 2\na: 3\n1: x\n'1': y\n1: z\n",
       [](auto& o) { o.remove_duplicate_keys = true; }, "b: 2\na: 3\n'1': y\n1: z\n"},
      {"duplicates kept without the option", "a: 1\na: 2\n", none, "a: 1\na: 2\n"},
      // a document where an alias left would refer to a node of a dropped entry keeps its
      // duplicates, so that no alias comes to refer to another node or to none
      {"an alias's anchor in a duplicate entry", "a: &x 1\nb: *x\na: 2\n---\nc: 1\nc: 2\n",
       [](auto& o) { o.remove_duplicate_keys = true; }, "a: &x 1\nb: *x\na: 2\n---\nc: 2\n"},
      {"alias keys after repeated anchors: the one left refers to the kept anchor",
       "a: &b b\n*b : x\na: &b b\n*b : y\n", [](auto& o) { o.remove_duplicate_keys = true; },
       "a: &b b\n*b : y\n"},
      {"an alias dropped with its anchor", "a: &x 1\na: 2\nb: *x\nb: 3\n",
       [](auto& o) { o.remove_duplicate_keys = true; }, "a: 2\nb: 3\n"},
  });
}

// Where comments end up and how blank lines around them shrink to one. A trailing comment gets two
// spaces before it. Inside a flow collection it forces one entry per line, since a comment runs to
// the end of its line and would swallow the items and the bracket after it. When a duplicate entry
// goes, its comment stays and moves to a line of its own above the next entry.
TEST(FormatYaml, Comments) {
  // A "#" inside a quoted or block scalar is part of the value: the quoted row folds its line
  // break to a space and keeps "# not a comment" within the quotes.
  run({
      {"header, trailing and leading", "# head\n\nkey:   value   # note\n# about b\nb: 2\n", none,
       "# head\n\nkey: value  # note\n# about b\nb: 2\n"},
      {"one blank line kept of a run", "a: 1\n\n\n\nb: 2\n", none, "a: 1\n\nb: 2\n"},
      {"whitespace-only lines count as blank", "a: 1\n   \nb: 2\n", none, "a: 1\n\nb: 2\n"},
      {"after ---", "--- # start\na: 1\n", none, "---  # start\na: 1\n"},
      {"between documents", "a: 1\n# between\n---\nb: 2\n", none, "a: 1\n# between\n---\nb: 2\n"},
      {"after a collection's last child", "a:\n  b: 1\n  # end of a\nc: 2\n", none,
       "a:\n  b: 1\n  # end of a\nc: 2\n"},
      {"after a bare key", "a: # about a\n  b: 1\n", none, "a:  # about a\n  b: 1\n"},
      {"after a bare dash", "-  # first\n  a: 1\n", none, "-  # first\n  a: 1\n"},
      {"inside a flow collection it is written broken", "a: [1, # one\n  2]\n", none,
       "a: [\n  1,  # one\n  2\n  ]\n"},
      {"end of file", "a: 1\n\n# end\n", none, "a: 1\n\n# end\n"},
      {"comment-like line inside a quoted scalar", "a: \"x\n  # not a comment\"\n", none,
       "a: \"x # not a comment\"\n"},
      {"comment-like line inside a block scalar", "a: |\n  x\n  # y\n", none, "a: |\n  x\n  # y\n"},
      {"dropped duplicate keeps its comment", "a: 1 # first\na: 2\n",
       [](auto& o) { o.remove_duplicate_keys = true; }, "# first\na: 2\n"},
      {"crlf text aligns like lf", "# c\r\nkey: v\r\n\r\n# d\r\nb: 1\r\n", none,
       "# c\nkey: v\n\n# d\nb: 1\n"},
  });
}

// A single pair in a flow sequence ("[a: b]") is a mapping without braces: it ends with its entry.
// Before, its end was searched as a "}" and ran past the comment after the sequence, which moved
// inside it, broke the sequence over lines and, in a key, wrote a key over lines that libyaml
// refuses.
TEST(FormatYaml, ACommentAfterAFlowPairStaysAfterIt) {
  // Options under which the last row's outer collections must break, while the key inside them
  // must not.
  const auto narrow = [](auto& o) {
    // The key's line in the expected text is 32 characters wide, far beyond 14, and still is not
    // broken: an implicit key has to fit on one line.
    o.print_width = 14;
    // Gives "{[[b, c]]: 2 d}" without inner spaces, unlike the "{ b: d }" of the rows that use the
    // defaults.
    o.bracket_spacing = false;
  };
  // Each pair comes out with braces of its own, so "[ b: d, e ]" becomes "[{ b: d }, e]", and the
  // comment must still follow the outermost closing bracket.
  run({
      {"after the sequence", "[ b: d, e ] # 3\n", none, "[{ b: d }, e]  # 3\n"},
      {"after a pair in a key", "[ [b: d]: 2 ] # 3\n", none, "[{ [{ b: d }]: 2 }]  # 3\n"},
      {"a narrow key stays on one line", "\n---\n[\n  [ a, [ [[b,c]]:2 d, e]]: 2 #3\n]\n", narrow,
       "---\n[\n  {\n    [a, [{[[b, c]]: 2 d}, e]]: 2\n  }  #3\n]\n"},
  });
}

} // namespace
} // namespace editing::formatter
