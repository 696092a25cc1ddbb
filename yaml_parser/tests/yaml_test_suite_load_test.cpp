// The public YAML test suite through `Loader::load`: every valid case that has an `in.json` is
// loaded (aliases expanded, so the data can be compared) and must equal that JSON, document by
// document. Numbers, booleans and null come from the core schema's tags. Cases where the core
// schema deliberately reads a text differently from the suite's JSON are listed with the rule.
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_parser/schema.hpp"
#include "yaml_test_suite.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace yaml_parser {
namespace {

using nlohmann::json;

/// Cases whose JSON differs from the core schema on purpose, with the rule that makes it differ.
const std::map<std::string, std::string> deliberate_differences = {
    {"JEF9/02", "a blank line cut off by the end of the text adds no line feed to a kept block "
                "scalar (the suite reads the end of the text as one more line break)"},
    {"L24T/01", "a block scalar's last line that ends the text without a line break has no break "
                "to keep (the suite reads the end of the text as one more line break)"},
};

/// The JSON values of `text`, one after another (one per YAML document); nothing when the text
/// is not such a sequence.
std::optional<std::vector<json>> parse_json_stream(const std::string& text) {
  std::vector<json> values;
  std::istringstream in(text);
  try {
    while (true) {
      in >> std::ws;
      if (in.peek() == EOF)
        break;
      json value;
      in >> value;
      values.push_back(std::move(value));
    }
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return values;
}

std::optional<double> number_of(const Node::Scalar& s) {
  const std::string v = s.value.str();
  if (s.tag() == schema::kIntTag) {
    if (v.rfind("0o", 0) == 0)
      return static_cast<double>(std::strtoull(v.c_str() + 2, nullptr, 8));
    if (v.rfind("0x", 0) == 0)
      return static_cast<double>(std::strtoull(v.c_str() + 2, nullptr, 16));
    return std::strtod(v.c_str(), nullptr);
  }
  if (s.tag() == schema::kFloatTag) {
    std::string t = v;
    if (t == ".nan" || t == ".NaN" || t == ".NAN")
      return std::nan("");
    const bool negative = !t.empty() && t[0] == '-';
    const std::string rest = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? t.substr(1) : t;
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF")
      return negative ? -HUGE_VAL : HUGE_VAL;
    return std::strtod(t.c_str(), nullptr);
  }
  return std::nullopt;
}

/// Where `node` and `expected` first differ ("" when equal).
std::string compare(const Node& node, const json& expected, const std::string& path) {
  if (const auto* s = node.get<Node::Scalar>()) {
    if (s->tag() == schema::kNullTag) {
      return expected.is_null() ? "" : path + ": null vs " + expected.dump();
    }
    if (s->tag() == schema::kBoolTag) {
      const bool value = s->value[0] == 't' || s->value[0] == 'T';
      return expected.is_boolean() && expected.get<bool>() == value
                 ? ""
                 : path + ": bool " + s->value + " vs " + expected.dump();
    }
    if (auto number = number_of(*s)) {
      if (!expected.is_number())
        return path + ": number " + s->value + " vs " + expected.dump();
      const double want = expected.get<double>();
      return want == *number || (std::isnan(want) && std::isnan(*number))
                 ? ""
                 : path + ": number " + s->value + " vs " + expected.dump();
    }
    return expected.is_string() && expected.get<std::string>() == s->value
               ? ""
               : path + ": string " + debug_quoted(s->value) + " vs " +
                     expected.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  if (const auto* q = node.get<Node::Sequence>()) {
    if (!expected.is_array() || expected.size() != q->items.size())
      return path + ": sequence of " + std::to_string(q->items.size()) + " vs " + expected.dump();
    for (std::size_t i = 0; i < q->items.size(); ++i) {
      std::string d = compare(q->items[i], expected[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty())
        return d;
    }
    return "";
  }
  if (const auto* m = node.get<Node::Mapping>()) {
    if (!expected.is_object())
      return path + ": mapping vs " + expected.dump();
    // Duplicate keys: the last one wins, as in JSON.
    std::map<std::string, const Node*> by_key;
    for (const auto& [key, value] : m->entries) {
      const auto* k = key.get<Node::Scalar>();
      if (k == nullptr)
        return path + ": non-scalar key";
      by_key[k->value.str()] = &value;
    }
    if (by_key.size() != expected.size())
      return path + ": " + std::to_string(by_key.size()) + " keys vs " +
             std::to_string(expected.size());
    for (const auto& [key, value] : by_key) {
      if (!expected.contains(key))
        return path + ": key " + key + " missing in JSON";
      std::string d = compare(*value, expected[key], path + "." + key);
      if (!d.empty())
        return d;
    }
    return "";
  }
  return path + ": unexpanded alias";
}

TEST(YamlTestSuiteLoad, LoadedDataEqualsInJson) {
  const auto suite = testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  std::vector<std::pair<const testing::SuiteCase*, std::string>> cases;
  for (const testing::SuiteCase* c : suite.valid_cases())
    if (auto json_text = c->file("in.json"))
      cases.emplace_back(c, std::move(*json_text));
  // The suite's release in testdata has 279 valid cases with an in.json; fewer means the walk
  // or the folder's layout changed, and the cases it lost would pass unseen.
  ASSERT_GE(cases.size(), 279u) << "valid cases with in.json found under " << suite.root();
  Loader expanding;
  expanding.expand_aliases = true;
  std::size_t agreed = 0;
  std::size_t unreadable = 0;
  std::vector<std::string> unexpected;
  std::vector<std::string> listed_but_agreeing;
  for (const auto& [c, json_text] : cases) {
    const std::string& id = c->id;
    const auto expected = parse_json_stream(json_text);
    if (!expected) {
      ++unreadable; // not JSON this harness can read
      continue;
    }
    std::string difference;
    const LoadResult result = expanding.load(c->input);
    if (!result) {
      difference = "load failed: " + result.error().display();
    } else if (result->size() != expected->size()) {
      difference = std::to_string(result->size()) + " documents vs " +
                   std::to_string(expected->size()) + " JSON values";
    } else {
      for (std::size_t i = 0; i < result->size() && difference.empty(); ++i) {
        difference = compare((*result)[i].root, (*expected)[i], "doc" + std::to_string(i));
      }
    }
    const bool listed = deliberate_differences.count(id) != 0;
    if (difference.empty()) {
      ++agreed;
      if (listed)
        listed_but_agreeing.push_back(id);
    } else if (!listed) {
      unexpected.push_back(id + ": " + difference);
    }
  }
  std::cout << "loaded " << cases.size() << " cases with in.json; " << agreed << " agree, "
            << deliberate_differences.size() << " listed differences, " << unreadable
            << " with unreadable JSON\n";
  for (const auto& line : unexpected)
    std::cout << "  DIFFERS " << line << "\n";
  EXPECT_EQ(unreadable, 0u);
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " cases differ (listed above)";
  EXPECT_TRUE(listed_but_agreeing.empty())
      << "listed as different but agreeing: " << listed_but_agreeing.front();
}

} // namespace
} // namespace yaml_parser
