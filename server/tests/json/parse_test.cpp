// Parsing: what is accepted, what the tree looks like, how errors read and the depth bound.
#include "json/dump.hpp"
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using json::ParseErrorKind;

// Parses `text` and writes the tree back compactly, or "error: <kind>" when refused.
std::string check_parse(std::string_view text, std::size_t max_depth = 512) {
  const auto parsed = json::parse(text, max_depth);
  if (!parsed) {
    return parsed.error().kind == ParseErrorKind::TooDeep ? "error: too deep" : "error: syntax";
  }
  return json::dump(*parsed);
}

struct Case {
  std::string text;
  std::string expected;
};

TEST(Parse, Table) {
  const std::vector<Case> cases = {
      // members come back in key byte order, not in written order; upper case before lower,
      // bytes above 0x7F after ASCII
      {R"({"b":1,"a":2,"B":3,"\u00e9":4,"z":5})", R"({"B":3,"a":2,"b":1,"z":5,"é":4})"},
      // duplicate keys: the last wins, also when the first was a container
      {R"({"a":[1,2],"a":3})", R"({"a":3})"},
      {R"({"a":1,"a":{"x":true}})", R"({"a":{"x":true}})"},
      // numbers keep their form
      {"[-0, 0, -0.0, 1.0, 1e2, -5]", "[-0.0,0,-0.0,1.0,100.0,-5]"},
      {"{\"k\": -0}", R"({"k":-0.0})"},
      // whitespace and a byte order mark around the value
      {" \t\r\n[ ]\n", "[]"},
      {"\xEF\xBB\xBF{}", "{}"},
      {R"("\ud83d\ude00 \u0000")", "\"\xF0\x9F\x98\x80 \\u0000\""},
      {"null", "null"},
      // refusals
      {"", "error: syntax"},
      {"   ", "error: syntax"},
      {"[1,]", "error: syntax"},
      {"{\"a\" 1}", "error: syntax"},
      {"01", "error: syntax"},
      {"-", "error: syntax"},
      {"1 2", "error: syntax"},
      {"[1] x", "error: syntax"},
      {"NaN", "error: syntax"},
      {"1e400", "error: syntax"}, // beyond the range of a double
      {"-1e400", "error: syntax"},
      {"'a'", "error: syntax"},
      {"// c\n1", "error: syntax"},
      {"\"\x80\"", "error: syntax"},         // ill-formed UTF-8 inside a string
      {"\"\xED\xA0\x80\"", "error: syntax"}, // an encoded surrogate
      {R"("\ud800")", "error: syntax"},      // a lone escaped surrogate
      {"\"a\nb\"", "error: syntax"},         // raw control character
      // nlohmann stops at a NUL byte as if the text ended there
      {std::string("[1]\0", 4), "error: syntax"},
      {std::string("{}\0{\"more\":1}", 14), "error: syntax"},
      {std::string("[1,\0 2]", 7), "error: syntax"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_parse(c.text), c.expected) << testing::PrintToString(c.text);
  }
}

TEST(Parse, ErrorMessagesNameThePlaceNotTheLibrary) {
  const auto parsed = json::parse("{\"a\": tru}");
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().kind, ParseErrorKind::Syntax);
  EXPECT_TRUE(parsed.error().message.starts_with(
      "parse error at line 1, column 10: syntax error while parsing value - invalid literal"))
      << parsed.error().message;
}

TEST(Parse, TrailingNulByteIsRefusedWithItsPlace) {
  const auto parsed = json::parse(std::string("{}\n \0x", 6));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().message,
            "parse error at line 2, column 2: syntax error while parsing value - unexpected NUL "
            "byte");
}

TEST(Parse, ErrorMessagesAreShortValidUtf8) {
  // The lexer's excerpt is the whole string literal read so far: here 1 MB, ending in a byte
  // that is not UTF-8, with a 2-byte character where the excerpt is cut.
  std::string text = "\"" + std::string(1 << 20, 'a') + "\xC3\xA9" + std::string(62, 'b');
  text += "\xFF\"";
  const auto parsed = json::parse(text);
  ASSERT_FALSE(parsed.has_value());
  const std::string& message = parsed.error().message;
  EXPECT_LT(message.size(), 300u) << message;
  EXPECT_NE(message.find("ill-formed UTF-8"), std::string::npos) << message;
  EXPECT_NE(message.find("last read: '...bbb"), std::string::npos) << message;
  EXPECT_NE(message.find("\xEF\xBF\xBD'"), std::string::npos) << message; // U+FFFD for 0xFF
  EXPECT_EQ(message.find('\xFF'), std::string::npos);
  // a raw line break inside the excerpt does not break the message's line
  const auto multi_line = json::parse("[\"a\nb\"]");
  ASSERT_FALSE(multi_line.has_value());
  EXPECT_EQ(multi_line.error().message.find('\n'), std::string::npos) << multi_line.error().message;
}

struct DepthCase {
  std::string text;
  std::size_t max_depth;
  bool accepted;
};

std::string nested_arrays(std::size_t n, std::string_view inner) {
  return std::string(n, '[') + std::string(inner) + std::string(n, ']');
}

std::string nested_objects(std::size_t n, std::string_view inner) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += "{\"k\":";
  }
  text += inner;
  text += std::string(n, '}');
  return text;
}

TEST(Parse, DepthBound) {
  // A value's depth is the number of containers around it; the root is at depth 0.
  const std::vector<DepthCase> cases = {
      {nested_arrays(50, "1"), 50, true},  // the number lies at depth 50
      {nested_arrays(51, "1"), 50, false}, // ... at depth 51
      {nested_arrays(51, ""), 50, true},   // innermost empty array at depth 50, nothing below
      {nested_arrays(52, ""), 50, false},
      {nested_objects(50, "null"), 50, true},
      {nested_objects(51, "null"), 50, false},
      {nested_objects(50, "[]"), 50, true},
      {"[[1],[[2]]]", 2, false},
      {"[[1],[2]]", 2, true},
      {"7", 0, true},
      {"[]", 0, true},
      {"[7]", 0, false},
      {"{}", 0, true},
      {R"({"a":1})", 0, false},
  };
  for (const auto& c : cases) {
    const auto parsed = json::parse(c.text, c.max_depth);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.text << " with " << c.max_depth;
    if (!parsed) {
      EXPECT_EQ(parsed.error().kind, ParseErrorKind::TooDeep);
      EXPECT_EQ(parsed.error().message,
                "JSON nested deeper than " + std::to_string(c.max_depth) + " levels");
    }
  }
}

TEST(Parse, DefaultDepthBound) {
  EXPECT_EQ(json::limits::default_max_depth, 512u);
  EXPECT_TRUE(json::parse(nested_arrays(512, "0")).has_value());
  EXPECT_FALSE(json::parse(nested_arrays(513, "0")).has_value());
}

TEST(Parse, HugeNestingIsRefusedWithoutRecursion) {
  // Ten million open brackets: refused at the bound, long before the text ends, and without
  // using the stack per level.
  const std::string text(10'000'000, '[');
  const auto parsed = json::parse(text);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().kind, ParseErrorKind::TooDeep);
  // Without a bound the tree is built 300,000 levels deep and, at the missing end, dropped:
  // neither building nor dropping it may recurse per level.
  const auto unbounded = json::parse(std::string_view(text).substr(0, 300'000), SIZE_MAX);
  ASSERT_FALSE(unbounded.has_value());
  EXPECT_EQ(unbounded.error().kind, ParseErrorKind::Syntax);
}

TEST(Parse, ResultAccessors) {
  auto ok = json::parse(R"({"a":[1]})");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->contains("a"));
  json::Value moved = std::move(ok).value();
  EXPECT_EQ(moved["a"].size(), 1u);
}

} // namespace
