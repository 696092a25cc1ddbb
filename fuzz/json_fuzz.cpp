// Runs the JSON layer over any bytes: parse, dump, equality and pointer lookup never crash or
// throw; dumped text always reads back to an equal value; strict equality implies nlohmann's
// loose one (and matches it where no float or integer above 2^63 - 1 is involved); pointer
// lookup agrees with nlohmann's own json_pointer wherever that one accepts the pointer.
#include "yaml_parser/utf8.hpp"
#include "json/dump.hpp"
#include "json/equal.hpp"
#include "json/parse.hpp"
#include "json/pointer.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t max_depth = 64;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// True when some value inside `value` (itself included) satisfies `pred`.
template <class Pred> bool any_of(const json::Value& value, Pred pred) {
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    if (pred(*v)) {
      return true;
    }
    if (v->is_structured()) {
      for (const auto& child : *v) {
        pending.push_back(&child);
      }
    }
  }
  return false;
}

bool is_non_finite(const json::Value& v) {
  return v.is_number_float() && !std::isfinite(v.get<double>());
}

// Values where nlohmann's loose == is not the reference: floats (1 == 1.0 there) and unsigned
// integers above INT64_MAX (nlohmann casts them to signed, so 18446744073709551615 == -1).
bool is_loose_only(const json::Value& v) {
  return v.is_number_float() ||
         (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
}

void check_round_trip(const json::Value& value) {
  require(json::equal(value, value));
  const json::Value copy = value;
  require(json::equal(value, copy));
  for (const std::string& text : {json::dump(value), json::dump_pretty(value)}) {
    const auto again = json::parse(text, max_depth);
    require(again.has_value());
    require(json::dump(*again) == json::dump(value));
    if (!any_of(value, is_non_finite)) {
      require(json::equal(value, *again));
    }
  }
}

void check_equal_against_nlohmann(const json::Value& a, const json::Value& b) {
  const bool strict = json::equal(a, b);
  require(strict == json::equal(b, a));
  if (strict) {
    require(a == b);
  } else if (!strict && !any_of(a, is_loose_only) && !any_of(b, is_loose_only)) {
    require(a != b);
  }
}

void check_pointer(const json::Value& root, std::string_view pointer) {
  const json::Value* found = json::find_pointer(root, pointer);
  const json::Value* expected = nullptr;
  try {
    const json::Value::json_pointer ptr{std::string(pointer)};
    if (root.contains(ptr)) {
      expected = &root.at(ptr);
    }
  } catch (const json::Value::exception&) {
    // nlohmann refuses "~" escapes other than ~0 / ~1, a missing leading "/" and huge indices;
    // each of those names nothing.
  }
  require(found == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto whole = json::parse(input, max_depth)) {
    check_round_trip(*whole);
  }

  // The first line is a pointer (and a document of its own), the rest a document.
  const auto newline = input.find('\n');
  if (newline != std::string_view::npos) {
    const auto head = input.substr(0, newline);
    const auto tail = input.substr(newline + 1);
    const auto doc = json::parse(tail, max_depth);
    if (doc) {
      check_pointer(*doc, head);
      if (const auto other = json::parse(head, max_depth)) {
        check_equal_against_nlohmann(*other, *doc);
      }
    }
  }

  // Any bytes as a string: dumped as valid UTF-8 that reads back.
  const json::Value raw = std::string(input); // not braces: those build an array
  const std::string text = json::dump(raw);
  require(yaml_parser::utf8::is_valid(text));
  const auto again = json::parse(text);
  require(again.has_value() && again->is_string());
  return 0;
}
