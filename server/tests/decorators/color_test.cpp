#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annotated.hpp"
#include "decorators/color.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"

namespace {

using decorators::color::Color;
using decorators::color::ColorMatch;
using decorators_test::annotate;
using yaml_parser::ColumnUnit;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<ColorMatch> colors_of(const std::string& text, ColumnUnit unit,
                                  const document_store::Snapshot** keep = nullptr) {
  static std::vector<document_store::SharedSnapshot> alive;
  alive.push_back(document_store::Snapshot::build("file:///t.yaml", 1, text, unit));
  const auto& snapshot = *alive.back();
  if (keep)
    *keep = &snapshot;
  std::vector<ColorMatch> out;
  for (const auto& document : snapshot.documents())
    decorators::color::walk_node_value(document.root, out, snapshot.line_index());
  return out;
}

void expect_color(const Color& actual, const Color& expected, const std::string& where) {
  EXPECT_NEAR(actual.red, expected.red, 1e-6) << where;
  EXPECT_NEAR(actual.green, expected.green, 1e-6) << where;
  EXPECT_NEAR(actual.blue, expected.blue, 1e-6) << where;
  EXPECT_NEAR(actual.alpha, expected.alpha, 1e-6) << where;
}

struct WalkCase {
  const char* marked; // "[[ ]]" around each color's expected range
  std::vector<Color> colors;
};

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlack{0, 0, 0, 1};
const Color kAzure{240.0f / 255, 1, 1, 1};

// The marks give the byte spans expected, the same whatever column unit the text's index counts
// in: the unit is the handler's business.
TEST(Colors, FoundWhereTheirTextStands) {
  const WalkCase cases[] = {
      // Hex: 3, 6 and 8 digits; other run lengths and a letter after the run give nothing.
      {"a: '[[#fff]]'\n", {kWhite}},
      {"a: '[[#FfA]]'\n", {{1, 1, 170.0f / 255, 1}}},
      {"a: '#ffff'\nb: '#fffffff'\nc: '#fffffffff'\n", {}},
      {"a: '[[#ff000080]]'\n", {{1, 0, 0, 128.0f / 255}}},
      {"a: '#fffg'\n", {}},
      {"a: '[[#fff]]_'\nb: '[[#fff]],'\nc: abc[[#fff]]\n", {kWhite, kWhite, kWhite}},
      {"a: '#fffé'\n", {}}, // a letter beyond ASCII counts as a letter
      // Functional forms.
      {"a: [[RGB(100%, 0%, 0%)]]\nb: [[rgb(255,0,0)]]\n", {kRed, kRed}},
      {"a: [[rgb(300, -5, 0)]]\n", {kRed}},
      {"a: rgba(0, 0, 0)\nb: rgb(1, 2)\nc: rgb(10px, 0, 0)\nd: rgb(1, 2, 3\n", {}},
      {"a: [[rgba(0, 0, 0, 50%)]]\nb: [[rgba(0, 0, 0, 0.5)]]\n",
       {{0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}}},
      {"a: [[hsl(120, 100%, 50%)]]\n", {{0, 1, 0, 1}}},
      {"a: hsl(120, 100, 50)\n", {}},
      {"a: [[hsl(0, 0%, 50%)]]\n", {{0.5f, 0.5f, 0.5f, 1}}},
      {"a: [[hsla(240, 100%, 50%, 25%)]]\n", {{0, 0, 1, 0.25f}}},
      {"a: [[rgb( 1e2%\u3000, +0 , .0E1 )]]\n", {kRed}}, // exponents, signs, Unicode space
      {"a: [[rgb(1e-50, 0, 0)]]\n", {kBlack}},           // below the float range: zero
      // Named colors: only as the whole value (white space around it aside), any case; a name
      // in prose is a word, not a color. Hex and functional forms in prose stay colors.
      {"a: [[Red]]\n", {kRed}},
      {"a: reddish\nb: red_x\nc: 1red\nd: xred\ne: transparent\nf: éred\n", {}},
      {"a: dark-red\n", {}},
      {"a: red and black\n", {}},
      {"description: Deploys to Azure Cloud\n", {}},
      {"description: Azure\n  Cloud\n", {}},
      {"a: '[[Azure]]'\nb: \"  [[white]] \"\nc: [[azure]]   # note\n", {kAzure, kWhite, kAzure}},
      {"a: 'red [[#000]]'\n", {kBlack}},
      {"a: |\n  [[red]]\n", {kRed}},
      {"a: >-\n\n  [[black]]\n\n", {kBlack}},
      // Keys are never scanned; aliases give nothing; every document's root is.
      {"'#fff': '[[#fff]]'\n", {kWhite}},
      {"a: &x [[red]]\nb: *x\n", {kRed}},
      {"--- [[red]]\n--- [[black]]\n", {kRed, kBlack}},
      {"- [[red]]\n- {k: [[black]]}\n", {kRed, kBlack}},
      // Quoted: the range starts after the quote.
      {"abcde: '[[#fff]]'\n", {kWhite}},
      {"a: \"x [[#fff]]\"\n", {kWhite}},
      // Characters above U+FFFF before the color.
      {"a: '\xF0\x9F\x98\x80[[#fff]] \xF0\x9F\x98\x80[[#f00]]'\n", {kWhite, kRed}},
      {"a: \xF0\x9F\x98\x80 x[[#fff]] \xF0\x9F\x98\x80 red\n", {kWhite}},
      // Scalars whose value is not their source line: each color where its text stands.
      {"a: |\n  x [[#fff]]\n  [[rgb(255,0,0)]]\n", {kWhite, kRed}},
      {"a: >-\n  red\n  black\n", {}},
      {"a: one\n  x[[#fff]] two\n  red\n", {kWhite}},
      {"a: 'it''s [[#f00]]'\n", {kRed}},
      // An escape or a folded line break inside a color's text: not placeable, left out.
      {"a: \"\\x23fff [[#0f0]]\"\n", {{0, 1, 0, 1}}},
      {"a: rgb(1,\n  2, 3)\n", {}},
  };
  for (const auto& c : cases) {
    const auto annotated = annotate(c.marked);
    ASSERT_EQ(annotated.spans.size(), c.colors.size()) << c.marked;
    for (ColumnUnit unit : {ColumnUnit::ScalarValues, ColumnUnit::Utf16CodeUnits}) {
      const document_store::Snapshot* snapshot = nullptr;
      const auto found = colors_of(annotated.text, unit, &snapshot);
      ASSERT_EQ(found.size(), c.colors.size()) << c.marked;
      for (std::size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].span, annotated.spans[k])
            << c.marked << " #" << k << " unit " << int(unit);
        EXPECT_TRUE(snapshot->line_index().same_line(found[k].span.start, found[k].span.end))
            << c.marked;
        expect_color(found[k].color, c.colors[k], c.marked);
      }
    }
  }
}

// A color's bytes become the editor's columns through the text's index, as the handler converts
// them: a character above U+FFFF before it counts two in UTF-16 only.
TEST(Colors, AstralCharactersCountTwoInUtf16Only) {
  const std::string text = "a: '\xF0\x9F\x98\x80 #f00'\n";
  const document_store::Snapshot* snapshot = nullptr;
  const auto utf32 = colors_of(text, ColumnUnit::ScalarValues, &snapshot);
  ASSERT_EQ(utf32.size(), 1u);
  EXPECT_EQ(utf32[0].span, (yaml_parser::Span{9, 13}));
  EXPECT_EQ(lsp_types::range_of(snapshot->line_index(), utf32[0].span),
            (lsp_types::Range{{0, 6}, {0, 10}}));
  const auto utf16 = colors_of(text, ColumnUnit::Utf16CodeUnits, &snapshot);
  ASSERT_EQ(utf16.size(), 1u);
  EXPECT_EQ(lsp_types::range_of(snapshot->line_index(), utf16[0].span),
            (lsp_types::Range{{0, 7}, {0, 11}}));
}

// Numbers that are not finite, or arithmetic that leaves the float range, give no color: a
// color handed to an editor never holds NaN or an infinity.
TEST(Colors, NonFiniteNumbersGiveNoColor) {
  const char* values[] = {
      "rgb(nan, 0, 0)",       "rgb(NaN, 0, 0)",       "rgb(inf, 0, 0)",    "rgb(-infinity, 0, 0)",
      "rgba(0, 0, 0, nan)",   "rgba(0, 0, 0, inf%)",  "rgb(1e39, 0, 0)",   "rgb(0, 0, 1e999%)",
      "hsl(inf, 100%, 50%)",  "hsl(nan, 100%, 50%)",  "hsl(0, inf%, 50%)", "hsl(0, 100%, nan%)",
      "hsla(0, 0%, 0%, nan)", "hsl(0, 3e38%, 3e38%)", // finite numbers, overflowing arithmetic
      "rgb(nan(1), 0, 0)",    "rgb(0x10, 0, 0)",
  };
  for (const char* value : values) {
    const auto found = colors_of(std::string("a: ") + value + "\n", ColumnUnit::ScalarValues);
    EXPECT_TRUE(found.empty()) << value;
  }
}

TEST(Colors, RecognisersOnOneLine) {
  using decorators::color::find_colors;
  // A failed functional form gives nothing; a failed hex run moves on by one character; a
  // named color is no color inside a line.
  EXPECT_TRUE(find_colors("rgb(1, 2)").empty());
  const auto found = find_colors("#ffff red #0f0");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, 10u);
  EXPECT_EQ(found[0].second.length, 4u);
  // A named color is the whole value but for white space around it (Unicode white space too).
  using decorators::color::named_color_of;
  const auto named = named_color_of(" \t\xE3\x80\x80Red\n");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->first, 5u);
  EXPECT_EQ(named->second.length, 3u);
  for (const char* value : {"", "  ", "red.", "red black", "Azure Cloud", "-red", "reds"})
    EXPECT_FALSE(named_color_of(value)) << value;
  // Lengths are bytes of the line, through the ")" inclusive.
  const auto hsl = decorators::color::functional_color_at("x hsl(0,0%,0%)y", 2);
  ASSERT_TRUE(hsl);
  EXPECT_EQ(hsl->length, 12u);
  // Linear in the line, also for a line of unclosed forms.
  std::string many;
  for (int k = 0; k < 200000; ++k)
    many += "rgb(";
  EXPECT_TRUE(find_colors(many).empty());
}

// Colors that stand nowhere in the source (here written with an escape) are looked up once
// per text, not once per color, so a long scalar of them does not cost its length squared, and a
// placeable color after them is still found.
TEST(Colors, UnplaceableColorsStayCheap) {
  std::string text = "a: \"";
  for (int k = 0; k < 100000; ++k)
    text += "\\x23fff ";
  text += "#0f0\"\n";
  const auto found = colors_of(text, ColumnUnit::ScalarValues);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].span.start, text.size() - 6); // before `#0f0"\n`
}

// The table against an independent list: the X11 color names, where CSS took most of its
// keywords from (the web variants "WebGray", "WebGreen", ... hold the CSS values where X11
// differs). CSS-only keywords absent from the X11 list are checked by the table's own shape.
TEST(Colors, TheNamedColorTable) {
  const auto table = decorators::color::named_colors();
  ASSERT_EQ(table.size(), 148u);
  for (std::size_t k = 1; k < table.size(); ++k)
    EXPECT_LT(table[k - 1].name, table[k].name);
  for (const char* absent : {"transparent", "currentcolor", "buttonface", "canvastext"})
    EXPECT_EQ(decorators::color::find_named_color(absent), nullptr) << absent;

  // Every name, written in upper case as a value, is found with its bytes.
  for (const auto& row : table) {
    std::string upper(row.name);
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto found = colors_of("k: " + upper + "\n", ColumnUnit::ScalarValues);
    ASSERT_EQ(found.size(), 1u) << row.name;
    expect_color(found[0].color, {row.red / 255.0f, row.green / 255.0f, row.blue / 255.0f, 1.0f},
                 std::string(row.name));
    EXPECT_EQ(found[0].span.end - found[0].span.start, row.name.size());
  }

  std::ifstream x11("/usr/share/X11/rgb.txt");
  if (!x11) {
    GTEST_SKIP() << "/usr/share/X11/rgb.txt missing: the values were not compared with X11";
  }
  std::map<std::string, std::array<int, 3>> x11_colors;
  std::string line;
  while (std::getline(x11, line)) {
    std::istringstream in(line);
    int r, g, b;
    if (!(in >> r >> g >> b))
      continue;
    std::string name, word;
    while (in >> word)
      name += word;
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    x11_colors[name] = {r, g, b};
  }
  // The four names where CSS kept the HTML 4 values and X11 its own; newer X11 lists carry the
  // CSS ones as "Web..." names, older ones do not.
  const std::map<std::string, std::array<int, 3>> clashes = {{"gray", {128, 128, 128}},
                                                             {"grey", {128, 128, 128}},
                                                             {"green", {0, 128, 0}},
                                                             {"maroon", {128, 0, 0}},
                                                             {"purple", {128, 0, 128}}};
  std::size_t compared = 0;
  for (const auto& row : table) {
    if (auto clash = clashes.find(std::string(row.name)); clash != clashes.end()) {
      EXPECT_EQ(clash->second, (std::array<int, 3>{row.red, row.green, row.blue})) << row.name;
      continue;
    }
    auto it = x11_colors.find("web" + std::string(row.name));
    if (it == x11_colors.end())
      it = x11_colors.find(std::string(row.name));
    if (it == x11_colors.end())
      continue;
    ++compared;
    EXPECT_EQ(it->second, (std::array<int, 3>{row.red, row.green, row.blue})) << row.name;
  }
  EXPECT_GE(compared, 130u);
}

struct PresentationCase {
  Color color;
  const char* hex;
  const char* rgb;
  const char* hsl;
};

TEST(Colors, ThreePresentationsWithTheirRounding) {
  const PresentationCase cases[] = {
      {{1, 0, 0, 1}, "#ff0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
      {{0, 0, 1, 0.5f}, "#0000ff80", "rgba(0, 0, 255, 0.50)", "hsla(240, 100%, 50%, 0.50)"},
      {{0.5f, 0.5f, 0.5f, 1}, "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},
      // 0.9999 is not opaque and is written 1.00; its byte rounds to 255.
      {{1, 1, 1, 0.9999f}, "#ffffffff", "rgba(255, 255, 255, 1.00)", "hsla(0, 0%, 100%, 1.00)"},
      // Over 1: the byte is 255, the hsl form is computed from the value itself.
      {{1.5f, 0, 0, 1}, "#ff0000", "rgb(255, 0, 0)", "hsl(0, 300%, 75%)"},
      // Below 0: the byte is 0; the hsl form still reads -0.25.
      {{-0.25f, 1, 0.5f, 1}, "#00ff80", "rgb(0, 255, 128)", "hsl(156, 167%, 38%)"},
      // Exact ties of the alpha text go to the even digit; of the bytes, away from zero.
      {{0, 0, 0, 0.125f}, "#00000020", "rgba(0, 0, 0, 0.12)", "hsla(0, 0%, 0%, 0.12)"},
      {{0, 0, 0, 0.375f}, "#00000060", "rgba(0, 0, 0, 0.38)", "hsla(0, 0%, 0%, 0.38)"},
      {{0, 1, 0.5f, 1}, "#00ff80", "rgb(0, 255, 128)", "hsl(150, 100%, 50%)"},
      // Alpha within 2^-23 of 1 counts as opaque.
      {{0, 0, 0, 1.0f - 5e-8f}, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
      // Not finite: NaN reads as 0, an infinity as 0 or 1, before any arithmetic.
      {{kNaN, 0, 0, 1}, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
      {{kInf, 0, -kInf, 1}, "#ff0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
      {{0, 0, 0, kNaN}, "#00000000", "rgba(0, 0, 0, 0.00)", "hsla(0, 0%, 0%, 0.00)"},
      {{0, 0, 0, kInf}, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
      // Finite but huge: the float arithmetic overflows; integer conversions saturate.
      {{3e38f, -3e38f, 0, 1}, "#ff0000", "rgb(255, 0, 0)", "hsl(360, 4294967295%, 0%)"},
  };
  for (const auto& c : cases) {
    const auto labels = decorators::color::color_presentations(c.color);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].label, c.hex) << c.hex;
    EXPECT_EQ(labels[1].label, c.rgb) << c.rgb;
    EXPECT_EQ(labels[2].label, c.hsl) << c.hsl;
  }
}

} // namespace
