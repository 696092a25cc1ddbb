// Texts that this loader and the readers most tools use (libyaml, PyYAML, ruamel.yaml) read
// alike keep being read alike once formatted. Each row is a text, its formatted answer and the
// unsafe answer a looser formatter gave (every reader but ours refuses it or reads other data):
// the answer passes the formatter's own check and the unsafe one is refused by it, so the rule
// lives in the quoting decision and the check agrees with it.
#include "editing/formatter/check.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

struct Row {
  const char* name;
  std::string input;
  std::string answer;
  std::string unsafe; ///< empty: no unsafe form to refuse
  /// Why the check refuses it: most of these read the same to this loader, and only the rule of
  /// the other readers, which the quoting decision holds, refuses them.
  CheckFailure refused = CheckFailure::ReadersDiffer;
};

void run(const std::vector<Row>& rows, const YamlFormatOptions& options = {}) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(format_yaml(r.input, options), r.answer) << r.input;
    // A text given back as it is need not be a layout of its own.
    if (r.answer != r.input) {
      EXPECT_EQ(check_candidate(r.input, r.answer, options), CheckFailure::None);
    }
    if (!r.unsafe.empty()) {
      EXPECT_EQ(check_candidate(r.input, r.unsafe, options), r.refused) << r.unsafe;
    }
  }
}

TEST(ReadersAgree, QuestionMarksInFlowKeepTheirQuotes) {
  // PyYAML ends a plain scalar at "?" inside brackets and refuses the rest.
  run({
      {"item", "a: ['x?']\n", "a: ['x?']\n", "a: [x?]\n"},
      {"value", "a: {r: '.*? - Peek'}\n", "a: { r: '.*? - Peek' }\n", "a: { r: .*? - Peek }\n"},
      {"key", "a: {'k?': 1}\n", "a: { 'k?': 1 }\n", "a: { k?: 1 }\n"},
      {"in block context the quotes go", "a: 'x?'\nb: \".*? - Peek\"\n", "a: x?\nb: .*? - Peek\n",
       ""},
  });
}

TEST(ReadersAgree, ColonBeforeAFlowIndicatorKeepsItsQuotes) {
  // libyaml refuses ":" before any of ",?[]{}" in a flow collection.
  run({
      {"colon and question mark", "a: ['x:?']\n", "a: ['x:?']\n", "a: [x:?]\n"},
      {"colon and question mark, double-quoted", "a: [\"x:?y\"]\n", "a: [\"x:?y\"]\n",
       "a: [x:?y]\n"},
      {"a colon before other text may go", "a: ['x:y']\n", "a: [x:y]\n", ""},
  });
}

TEST(ReadersAgree, NumberLikeStringsKeepTheirQuotes) {
  // ruamel.yaml's int and float patterns allow "_" anywhere: it refuses "._" and "+_" and reads
  // "+_00" as 0. Strings that start like a number and hold only its characters keep quotes.
  run({
      {"dot and underscore", "a: \"._\"\n", "a: \"._\"\n", "a: ._\n"},
      {"sign and underscore", "a: \"+_\"\n", "a: \"+_\"\n", "a: +_\n"},
      {"sign, underscore, zeros", "a: \"+_00\"\n", "a: \"+_00\"\n", "a: +_00\n"},
      {"underscore alone", "a: '_'\n", "a: '_'\n", "a: _\n"},
      {"hexadecimal with underscores", "a: '0x_f'\n", "a: '0x_f'\n", "a: 0x_f\n"},
      {"exponent without digits", "a: '1e'\n", "a: '1e'\n", "a: 1e\n"},
      {"in a flow sequence", "a: ['._', '+_00']\n", "a: ['._', '+_00']\n", "a: [._, +_00]\n"},
      // Words go plain: no reader's number pattern takes them.
      {"words", "a: '_x'\nb: 'v1.2'\nc: '.git'\n", "a: _x\nb: v1.2\nc: .git\n", ""},
  });
}

TEST(ReadersAgree, AByteOrderMarkAfterTheStartStaysWhereItIs) {
  // PyYAML and ruamel.yaml read a U+FEFF after the first line as part of the key ("\ufeffa").
  const std::string bom = "\xEF\xBB\xBF";
  run({
      {"after a comment line", "# c\n" + bom + "a: 1\n", "# c\n" + bom + "a: 1\n", "# c\na: 1\n"},
      {"the rest is not laid out either", "# c\n" + bom + "a:    1\nb:    2\n",
       "# c\n" + bom + "a:    1\nb:    2\n", "# c\n" + bom + "a: 1\nb: 2\n"},
      {"at the start it is the text's encoding", bom + "a:    1\n", bom + "a: 1\n", ""},
  });
  const std::string text = "# c\n" + bom + "a:    1\nb:    2\n";
  EXPECT_FALSE(format_range(text, {}, 2, 2).has_value());
}

TEST(ReadersAgree, RawUnicodeBreaksInQuotedScalarsStayRaw) {
  // YAML 1.1 readers take a raw U+0085, U+2028 or U+2029 for a line break and fold it ("x y");
  // "\N" is that character to every reader. Written as it stood, every reader reads it as before.
  const std::string nel = "\xC2\x85";
  const std::string ls = "\xE2\x80\xA8";
  run({
      {"double-quoted", "a:    \"x" + nel + "y\"\n", "a: \"x" + nel + "y\"\n", "a: \"x\\Ny\"\n"},
      {"single-quoted", "- 'x" + ls + "y'\n-    1\n", "- 'x" + ls + "y'\n- 1\n",
       "- \"x\\Ly\"\n- 1\n"},
      {"in a flow sequence", "a: [  \"x" + nel + "\"  ]\n", "a: [\"x" + nel + "\"]\n",
       "a: [\"x\\N\"]\n"},
      // Escaped, it is the same character to every reader: escapes are kept.
      {"escaped", "a:    \"x\\Ny\"\n", "a: \"x\\Ny\"\n", ""},
      // Where no quoted scalar on one line holds it, a YAML 1.1 reader sees other lines than
      // ours: the text is left as it is.
      {"plain", "a:    x" + nel + "y\n", "a:    x" + nel + "y\n", "a: \"x\\Ny\"\n"},
      {"comment", "a:    1 # c" + nel + "d\n", "a:    1 # c" + nel + "d\n", ""},
      {"quoted over two lines", "a:    \"x" + nel + "\n  y\"\n", "a:    \"x" + nel + "\n  y\"\n",
       ""},
  });
}

TEST(ReadersAgree, CharactersOutsideThePrintableSetStayEscaped) {
  // libyaml and PyYAML refuse DEL, a C1 control (U+0085 aside), U+FFFE and U+FFFF written raw,
  // in quotes too; escaped, every reader takes them.
  run({
      {"C1 control", "a:    \"\\x8d\"\n", "a: \"\\x8D\"\n", "a: \"\xC2\x8D\"\n"},
      {"DEL", "a:    \"\\x7f\"\n", "a: \"\\x7F\"\n", "a: \"\x7F\"\n"},
      {"U+FFFE", "- \"\\uFFFE\"\n-    1\n", "- \"\\uFFFE\"\n- 1\n", "- \"\xEF\xBF\xBE\"\n- 1\n"},
  });
}

TEST(ReadersAgree, FlowOnlyPlainScalarsKeepTheirFlowCollection) {
  // libyaml, PyYAML and ruamel.yaml read "[?x]" as [{x: null}] and "- ?x" as ["?x"]: with block
  // style asked for, a flow collection holding such a scalar stays in flow style.
  YamlFormatOptions block;
  block.enforce_block_style = true;
  run(
      {
          {"question mark", "a: [?x, y]\nb: [1, 2]\n", "a: [?x, y]\nb:\n  - 1\n  - 2\n",
           "a:\n  - ?x\n  - y\nb:\n  - 1\n  - 2\n"},
          {"colon", "a: {k: :x}\n", "a: { k: :x }\n", "a:\n  k: :x\n"},
          // A line break in its value cannot stay plain on one line: the text is left as it is.
          {"holding a line break", "[?x\n\n y]\n", "[?x\n\n y]\n", "[\"?x\\ny\"]\n"},
          {"the outer collection may still go", "a: [[?x], 1]\n", "a:\n  - [?x]\n  - 1\n",
           "a:\n  - - ?x\n  - 1\n"},
      },
      block);
}

TEST(ReadersAgree, LibyamlReadsTheLayoutAsTheText) {
  run({
      // libyaml refuses a flow mapping entry that starts with ":"; "?" gives the empty key.
      // (That layout is not the formatter's own, which the check also sees.)
      {"empty key in a flow mapping", "{a: 1, ? : x}\n", "{ a: 1, ? : x }\n", "{ a: 1, : x }\n",
       CheckFailure::NotIdempotent},
      {"empty key and value", "{a: 1, ? : }\n", "{ a: 1, ? : }\n", "{ a: 1, : }\n",
       CheckFailure::NotIdempotent},
      // libyaml ends an anchor name at ":": "&k:" anchors an empty key there, not the value.
      {"anchor holding a colon", "top:\n    &k: four\n", "top:\n    &k: four\n", "top: &k: four\n"},
      // A document that is a block scalar may start its content at the left margin in YAML
      // 1.2; libyaml ends the scalar there and reads a comment. Laid out, the line would be
      // indented and become content to libyaml too.
      {"block scalar content at the left margin", "--- |\n# x\n---    a\n",
       "--- |\n# x\n---    a\n", "--- |\n  # x\n--- a\n"},
      // "&k" starting a line less indented than an empty value goes to the key after it, as
      // libyaml reads it too: a layout that moves it to the empty value is other data.
      {"anchor starting the line after an empty value", "a:\n  ? x\n  :\n&k b:    1\n",
       "a:\n  x:\n? &k b\n: 1\n", "a:\n  ? x\n  : &k\nb: 1\n", CheckFailure::DataDiffers},
      {"anchor starting the line after an empty value tagged above it", "a:\n  b: !t\n&k c:    1\n",
       "a:\n  b: !t\n&k c:    1\n", "a:\n  b: &k !t \"\"\nc: 1\n", CheckFailure::DataDiffers},
      {"alias holding a question mark", "a: &x? 1\nb:    *x?\n", "a: &x? 1\nb:    *x?\n",
       "a: &x? 1\nb: *x?\n"},
      // In a flow mapping libyaml reads ":" as the value indicator: "? :x" is an empty key with
      // the value x to it, and ":x" without the "?" is refused. No plain key led by ":" there is
      // read alike; a text holding one is left as it is.
      {"explicit flow key led by a colon", "{\n  ? :fgo\n  # c\n}\n", "{\n  ? :fgo\n  # c\n}\n",
       "{\n  :fgo\n  # c\n}\n"},
      {"the rest is not laid out either", "{? :x, a:    1}\n", "{? :x, a:    1}\n",
       "{ :x, a: 1 }\n"},
      {"in block context the key is laid out", ":x:    1\n", ":x: 1\n", ""},
      // "?#" in a flow collection is to libyaml a key indicator and a comment to the line's end.
      {"flow plain scalar led by a question mark and a number sign", "{\n  ?# fo hor : bar,\n}\n",
       "{\n  ?# fo hor : bar,\n}\n", "{ ?# fo hor: bar }\n"},
  });
}

TEST(ReadersAgree, FlowScalarsLibyamlReadsAsIndicatorsAreLeftAsTheyStand) {
  // In a flow collection libyaml reads a plain "?x" as the key indicator and then the tokens of
  // "x", and a ":" starting a token as the value indicator. Where those tokens end depends on
  // what follows them, which a layout changes: such a text is left as it is. Each unsafe answer
  // is what a layout gave, and libyaml refuses it or reads other data.
  run({
      // A tag must be followed by a blank or ",": "!e]" is refused.
      {"tag after a question mark", "[\n?!e,]\n", "[\n?!e,]\n", "[?!e]\n"},
      {"tag after a question mark before the closing bracket", "[?!e\n]\n", "[?!e\n]\n", "[?!e]\n"},
      // A tag takes a ":" in: "!e:" tags the value 1 as the key.
      {"tag after a question mark in a flow mapping key", "{?!e : 1}\n", "{?!e : 1}\n",
       "{ ?!e: 1 }\n"},
      {"anchor and tag after a question mark", "[?&a !e : x]\n", "[?&a !e : x]\n",
       "[{ ?&a !e: x }]\n"},
      // "-" before a blank is an entry indicator, refused in flow.
      {"dash after a question mark", "{?-,}\n", "{?-,}\n", "{ ?- }\n"},
      {"dash after a question mark and a colon", "{?:-}\n", "{?:-}\n", "{ ?:- }\n"},
      {"quoted scalar and a colon after a question mark", "{ #c\n?\"d\":-}\n", "{ #c\n?\"d\":-}\n",
       "{\n  #c\n  ?\"d\":-\n}\n"},
      // After properties a ":" is the value indicator: "&a" anchors an empty key to libyaml.
      {"colon after properties", "[y,&a :!e? ]\n", "[y,&a :!e? ]\n", "[y, &a :!e?]\n"},
      // After an empty "?" key libyaml takes a second ":" as the value indicator again.
      {"colon-led value of an empty explicit key", "[a, ?\t :  :y, b]\n", "[a, ?\t :  :y, b]\n",
       "[a, { ? : :y }, b]\n"},
      // An entry "?" with nothing in it takes the ":" entry after it as its value: one pair to
      // libyaml, two to this loader.
      {"empty explicit entry before an empty-key entry", "[?\t,\n   :]\n", "[?\t,\n   :]\n",
       "[{ ? : }, { ? : }]\n"},
      // A word after the question mark is one plain scalar to libyaml too: laid out.
      {"word after a question mark", "a: [?x ,  y]\nb: {?x :    1}\n", "a: [?x, y]\nb: { ?x: 1 }\n",
       ""},
      {"in block context the scalar is laid out", "a:    ?!e\n", "a: ?!e\n", ""},
  });
  // Written with other line breaks the same.
  YamlFormatOptions cr;
  cr.line_ending = LineEnding::Cr;
  run({{"tag after a question mark, written with carriage returns", "[\n?!e,]\n", "[\n?!e,]\n",
        "[?!e]\r"}},
      cr);
  EXPECT_FALSE(format_range("a:    1\nb: [?!e ]\n", {}, 0, 0).has_value());
}

TEST(ReadersAgree, AFlowKeyBelowALoneQuestionMarkKeepsTheEmptyEntry) {
  // A "?" that ends its line with a flow collection key starting a line at or left of it: every
  // reader reads an empty key with an empty value and then a pair of the collection's own. The
  // layout keeps the empty entry; one that drops it holds other data.
  run({
      {"at the left margin", "?\n[]: x\n", "?\n:\n[]: x\n", "[]: x\n", CheckFailure::DataDiffers},
      {"among other entries", "? D\n? []:\n?\n[]:\n?\n", "D:\n? []:\n:\n?\n:\n[]:\n?\n:\n",
       "D:\n? []:\n:\n[]:\n?\n:\n", CheckFailure::DataDiffers},
      {"with a comment and an anchor between", "? # c\n\n&x {a: 1}: x\n",
       "# c\n\n?\n:\n\n? &x { a: 1 }\n: x\n", "# c\n&x { a: 1 }: x\n", CheckFailure::DataDiffers},
      {"in a sequence item", "- ?\n  []: x\n", "- ?\n  :\n  []: x\n", "- []: x\n",
       CheckFailure::DataDiffers},
      // Indented deeper, the collection is the key's own content to every reader.
      {"indented under the question mark", "?\n  [a]\n:    x\n", "? [a]\n: x\n", ""},
  });
}

TEST(ReadersAgree, PlainTextsYaml11ReadersTakeForOtherTypesStayPlain) {
  // A tab keeps this date plain text from being written plain again; quoted, YAML 1.1 readers
  // would read a string where they read a timestamp. The text is left as it is.
  run({
      {"timestamp with a tab before its zone", "t:    2001-11-23 15:01:42 \t-5\n",
       "t:    2001-11-23 15:01:42 \t-5\n", "t: \"2001-11-23 15:01:42 \\t-5\"\n"},
  });
}

TEST(ReadersAgree, NoRangeEditWhereLibyamlReadsAFlowKeyOtherwise) {
  EXPECT_FALSE(format_range("{\n  ? :fgo\n  # c\n}\n", {}, 0, 3).has_value());
  EXPECT_FALSE(format_range("a:    1\nb: {? :x}\n", {}, 0, 0).has_value());
}

TEST(ReadersAgree, NoRangeEditEndsAScalarBeforeTabLedLines) {
  // libyaml takes the tab before "#" as blanks inside the plain scalar that runs on over the
  // lines above; once the scalar is one quoted line, it refuses the tab at a line's start.
  const std::string text = "a\n\n b\n\t# c\n";
  EXPECT_FALSE(format_range(text, {}, 0, 2).has_value());
  // Without the tab the range is laid out.
  EXPECT_TRUE(format_range("a\n\n b\n# c\n", {}, 0, 2).has_value());
}

} // namespace
} // namespace editing::formatter
