// Scalar resolution under the Core, JSON and Failsafe schemas: the recognisers on their own, and
// `apply_schema_to_node` on nodes (tags "!", explicit tags, collections, quoted styles).
#include "loader/apply_schema.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_parser/schema.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yaml_parser {

// Readable failures: a load error prints as its display text.
[[maybe_unused]] static void PrintTo(const LoadError& error, std::ostream* os) {
  *os << error.display();
}

namespace {

using schema::kBoolTag;
using schema::kFloatTag;
using schema::kIntTag;
using schema::kMapTag;
using schema::kNullTag;
using schema::kSeqTag;
using schema::kStrTag;

// Each text is resolved on its own, without a node or a document. The rows pin down where leading
// zeros matter: "007" is a string because a decimal integer may not start with a spare zero, yet
// "007.5" is a float, where such zeros are accepted.
TEST(CoreSchema, PlainScalars) {
  struct Case {
    std::string_view tag;
    std::vector<const char*> texts;
  };
  // The string row is mostly near misses of the rows above: "+0x1" against "0x1F", ".Nan" against
  // ".NaN", "1e+" against "1e+05". "1 " shows that the resolver does not trim its input.
  const Case cases[] = {
      {kNullTag, {"", "~", "null", "Null", "NULL"}},
      {kBoolTag, {"true", "True", "TRUE", "false", "False", "FALSE"}},
      {kIntTag,
       {"0", "-0", "+0", "12", "-12", "+12", "0o17", "0o0", "0x1F", "0xff", "0x0",
        "123456789012345678901234567890"}},
      {kFloatTag,
       {"1.5", ".5", "1.", "01.5", "1e3", "1E-3", "-1.5e+3", "+1.5e+3", "-.5", "0.", ".inf",
        "-.Inf", "+.INF", ".nan", ".NaN", ".NAN", "007.5", "1e+05"}},
      {kStrTag,
       {"~/x", "~~",    "nULL",  "nul", "tRUE",  "yes",   "no",    "on",    "off", "y",  "n",
        "Yes", "007",   "00",    "-01", "+00",   "0X1F",  "-0o7",  "+0x1",  "0o",  "0x", "0o8",
        "0xg", "+.nan", "-.nan", "1e",  "1.5.2", "1e5.0", ".",     "1_000", "+",   "-",  "--1",
        ".e3", ".Nan",  ".INf",  "1e+", "1 ",    "0b101", "12:30", "a",     "NaN"}},
  };
  for (const Case& c : cases) {
    for (const char* text : c.texts) {
      // The quotes in the message keep the empty text and the trailing space of "1 " visible when
      // a case fails.
      EXPECT_EQ(schema::resolve_core_plain(text), c.tag) << '"' << text << '"';
    }
  }
}

// The recognisers split the work on signs. is_core_decimal_float takes only the unsigned form, and
// is_core_float accepts the sign in front of it. A sign is allowed before an infinity but not
// before a NaN, hence the refusal of "+.nan".
TEST(CoreSchema, Recognisers) {
  EXPECT_TRUE(schema::is_core_int("0o7"));
  EXPECT_FALSE(schema::is_core_int("+0o7")); // octal and hexadecimal take no sign
  EXPECT_FALSE(schema::is_core_int("-0x1"));
  EXPECT_FALSE(schema::is_core_int("1.0"));
  EXPECT_TRUE(schema::is_core_decimal_float("1e3"));
  EXPECT_FALSE(schema::is_core_decimal_float("13"));   // plain integers are not floats
  EXPECT_FALSE(schema::is_core_decimal_float("-1.5")); // the sign belongs to is_core_float
  EXPECT_TRUE(schema::is_core_float("-1.5"));
  EXPECT_FALSE(schema::is_core_float("+.nan"));
}

// JSON resolution has no string fallback: a plain text that fits no pattern yields nullopt, where
// Core would answer with the string tag. The words are case-sensitive, "+1" and "01" are refused,
// and a float needs a digit before its dot but not after it, so "1." passes and ".5" does not.
TEST(JsonSchema, PlainScalars) {
  using schema::JsonType;
  struct Case {
    const char* text;
    std::optional<JsonType> type;
  };
  const Case cases[] = {
      {"null", JsonType::Null},  {"true", JsonType::Bool}, {"false", JsonType::Bool},
      {"0", JsonType::Int},      {"-0", JsonType::Int},    {"12", JsonType::Int},
      {"-12", JsonType::Int},    {"1.0", JsonType::Float}, {"1.", JsonType::Float},
      {"-0.5", JsonType::Float}, {"1e5", JsonType::Float}, {"2E-3", JsonType::Float},
      {"0e0", JsonType::Float},  {"", std::nullopt},       {"Null", std::nullopt},
      {"True", std::nullopt},    {"+1", std::nullopt},     {".5", std::nullopt},
      {"01", std::nullopt},      {"~", std::nullopt},      {"0x1F", std::nullopt},
      {"1e", std::nullopt},      {"-", std::nullopt},      {"1.5.", std::nullopt},
      {"1e+", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schema::resolve_json_plain(c.text), c.type) << c.text;
}

struct Resolved {
  std::string tag; ///< "None" when absent
  // Whether the node still has a NodeMeta after resolution; one left with no content is expected
  // to be gone.
  bool has_meta;
};

// Takes the node by value because applying the schema changes it, so the case tables can stay
// const. The parameter ends with the call, which is why the tag is copied into a string. It is
// only for nodes that must resolve: a returned error fails the test.
Resolved resolve(Node node, ScalarSchema schema) {
  const LineIndex index("");
  EXPECT_FALSE(loader::apply_schema_to_node(node, schema, index).has_value());
  const TagView tag = node.tag();
  return {tag ? std::string(tag.view()) : "None", node.meta() != nullptr};
}

// Builds a scalar by hand, as if parsed. Its loc is not set here, so a test that checks an error
// position must fill it in itself.
Node scalar(std::string value, ScalarStyle style, TagText tag = {},
            std::optional<Span> tag_loc = {}) {
  Node::Scalar s;
  s.value = std::move(value);
  s.style = style;
  s.set_tag(std::move(tag));
  NodeMeta meta;
  meta.tag_loc = tag_loc;
  // Without a tag_loc nothing in meta is present, and the scalar then carries no meta at all; the
  // has_meta columns below depend on that.
  s.set_meta(NodeMeta::unless_all_absent(meta));
  return Node(std::move(s));
}

TEST(ApplySchema, StylesAndTags) {
  struct Case {
    const char* name;
    Node node;
    ScalarSchema schema;
    std::string tag;
    bool has_meta;
  };
  Node::Sequence bang_seq;
  bang_seq.set_tag(TagText::owned("!"));
  NodeMeta seq_meta;
  seq_meta.tag_loc = Span{0, 1};
  bang_seq.set_meta(NodeMeta::unless_all_absent(seq_meta));
  // The copy must own its meta: the anchor set next may not reach bang_seq, whose case expects its
  // meta to vanish.
  Node::Sequence anchored_seq = bang_seq;
  anchored_seq.meta()->anchor = "a";
  Node::Mapping bang_map;
  bang_map.set_tag(TagText::owned("!"));
  bang_map.set_meta(NodeMeta::unless_all_absent(seq_meta));
  Node::Mapping custom_map;
  custom_map.set_tag(TagText::owned("!m"));
  custom_map.set_meta(NodeMeta::unless_all_absent(seq_meta));
  // Quoted and block styles give a string whatever the text or schema, and "!" does the same for a
  // plain "12". An explicit tag wins without a check of the text, so "abc" keeps its int tag. With
  // "!", a scalar keeps its tag_loc, while a collection drops it and keeps its meta only if
  // something else, such as an anchor, is in it.
  const std::vector<Case> cases = {
      {"quoted number is str", scalar("12", ScalarStyle::SingleQuoted), ScalarSchema::Core,
       std::string(kStrTag), false},
      {"double quoted null is str", scalar("null", ScalarStyle::DoubleQuoted), ScalarSchema::Core,
       std::string(kStrTag), false},
      {"block scalar is str", scalar("true", ScalarStyle::literal(Chomp::Clip)), ScalarSchema::Core,
       std::string(kStrTag), false},
      {"quoted under JSON is str", scalar("+1", ScalarStyle::DoubleQuoted), ScalarSchema::Json,
       std::string(kStrTag), false},
      {"failsafe plain", scalar("12", ScalarStyle::Plain), ScalarSchema::Failsafe,
       std::string(kStrTag), false},
      {"json plain int", scalar("-12", ScalarStyle::Plain), ScalarSchema::Json,
       std::string(kIntTag), false},
      {"! on a scalar keeps tag_loc",
       scalar("12", ScalarStyle::Plain, TagText::owned("!"), Span{0, 1}), ScalarSchema::Core,
       std::string(kStrTag), true},
      {"explicit int tag on text",
       scalar("abc", ScalarStyle::Plain, TagText::fixed(kIntTag), Span{0, 5}), ScalarSchema::Core,
       std::string(kIntTag), true},
      {"custom tag kept", scalar("1", ScalarStyle::Plain, TagText::owned("!custom"), Span{0, 7}),
       ScalarSchema::Json, "!custom", true},
      {"! sequence loses tag_loc and meta", Node(bang_seq), ScalarSchema::Failsafe,
       std::string(kSeqTag), false},
      {"! sequence keeps meta with anchor", Node(anchored_seq), ScalarSchema::Core,
       std::string(kSeqTag), true},
      {"! mapping", Node(bang_map), ScalarSchema::Json, std::string(kMapTag), false},
      {"custom mapping tag kept", Node(custom_map), ScalarSchema::Core, "!m", true},
      {"untagged mapping", Node(Node::Mapping{}), ScalarSchema::Core, std::string(kMapTag), false},
  };
  for (const Case& c : cases) {
    const Resolved r = resolve(c.node, c.schema);
    EXPECT_EQ(r.tag, c.tag) << c.name;
    EXPECT_EQ(r.has_meta, c.has_meta) << c.name;
  }
  // has_meta cannot tell which field kept the meta alive, so the anchored sequence is resolved
  // again to look at tag_loc and anchor separately.
  Node anchored(anchored_seq);
  const LineIndex index("");
  ASSERT_FALSE(loader::apply_schema_to_node(anchored, ScalarSchema::Core, index));
  EXPECT_FALSE(anchored.meta()->tag_loc.has_value());
  EXPECT_EQ(anchored.meta()->anchor, "a");
  // An alias passes through untagged, even under JSON, where an unmatched plain scalar is an
  // error.
  Node alias(Node::Alias("x", {0, 2}));
  ASSERT_FALSE(loader::apply_schema_to_node(alias, ScalarSchema::Json, index));
  EXPECT_FALSE(alias.tag().has_value());
}

TEST(ApplySchema, JsonNoMatchValueAndPosition) {
  const std::string long_text(200, 'x');
  struct Case {
    std::string text;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"Null", "Null"},
      {"a\tb", "a\\u0009b"},
      {"\x7f\x01", "\\u007F\\u0001"},
      {long_text, std::string(128, 'x') + "..."},
      {std::string(128, 'y'), std::string(128, 'y')},
      // Characters, not bytes, are counted: 127 'z' and one 2-byte letter fit.
      {std::string(127, 'z') + "\xc3\xa9", std::string(127, 'z') + "\xc3\xa9"},
      {std::string(128, 'z') + "\xc3\xa9", std::string(128, 'z') + "..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(loader::escape_no_match_value(c.text), c.value);

  const std::string text = "a: 1\nb: [x]\n";
  const LineIndex index(text);
  Node node = scalar("x", ScalarStyle::Plain);
  node.get<Node::Scalar>()->loc = Span{9, 10};
  const auto error = loader::apply_schema_to_node(node, ScalarSchema::Json, index);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, (LoadError{LoadError::JsonSchemaNoMatch{"x", Pos{9, 2, 4}}}));
  // The display text carries neither the value nor the position; those are available only from the
  // error's fields.
  EXPECT_EQ(error->display(), "JSON schema: plain scalar does not match any type pattern");
}

TEST(ApplySchema, ThroughTheLoader) {
  Loader json;
  json.scalar_schema = ScalarSchema::Json;
  // The quoted "Null" loads as a string, although the same text written plain matches no JSON
  // type.
  auto ok = json.load("{\"a\": [1, -0.5e3, true, null, \"Null\"]}\n");
  ASSERT_TRUE(ok.has_value()) << ok.error().display();
  auto failed = json.load("\"a\": 1\n\"b\": yes\n");
  ASSERT_FALSE(failed.has_value());
  // The first line takes 7 bytes with its break, and "yes" starts 5 bytes into the second, giving
  // offset 12 and column 5.
  EXPECT_EQ(failed.error(), (LoadError{LoadError::JsonSchemaNoMatch{"yes", Pos{12, 2, 5}}}));
  // The empty root of an empty document is an empty plain scalar (after its "---"): no JSON type.
  auto empty = json.load("---\n");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), (LoadError{LoadError::JsonSchemaNoMatch{"", Pos{3, 1, 3}}}));

  Loader failsafe;
  failsafe.scalar_schema = ScalarSchema::Failsafe;
  // Under Core these items would be an int, a null and a mapping. Failsafe makes both scalars
  // strings but still gives collections their own tags.
  auto loaded = failsafe.load("[1, ~, {a: true}]\n");
  ASSERT_TRUE(loaded.has_value());
  const auto& items = (*loaded)[0].root.get<Node::Sequence>()->items;
  EXPECT_EQ(items[0].get<Node::Scalar>()->tag(), kStrTag);
  EXPECT_EQ(items[1].get<Node::Scalar>()->tag(), kStrTag);
  EXPECT_EQ(items[2].get<Node::Mapping>()->tag(), kMapTag);
  EXPECT_EQ((*loaded)[0].root.get<Node::Sequence>()->tag(), kSeqTag);
}

} // namespace
} // namespace yaml_parser
