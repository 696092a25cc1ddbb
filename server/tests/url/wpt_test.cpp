// Runs every case of the web-platform-tests URL suite (urltestdata.json) through the parser and
// compares the failure or each component. Prints one line per disagreeing case and a count.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "url/url.hpp"

namespace {

// Cases where libidn2's IDNA differs from UTS 46 in a way we cannot mend, keyed by input.
const std::map<std::string, std::string>& allowed_disagreements() {
  static const std::map<std::string, std::string> list = {
      // U+2603 SNOWMAN is valid in UTS 46 (status "valid", only flagged NV8: not valid in
      // IDNA2008), but libidn2 applies IDNA2008's code point rules after the UTS 46 mapping and
      // refuses it; no libidn2 flag turns that check off. Browsers give "xn--n3h".
      {"https://%e2%98%83", "libidn2 refuses IDNA2008-disallowed symbols UTS 46 allows"},
      {"ftp://%e2%98%83", "libidn2 refuses IDNA2008-disallowed symbols UTS 46 allows"},
  };
  return list;
}

// JavaScript strings may hold lone surrogates (\uD800); browsers turn them into U+FFFD before
// parsing, and the JSON reader refuses them, so the escapes are rewritten the same way first.
std::string replace_lone_surrogate_escapes(const std::string& text) {
  auto surrogate_at = [&](std::size_t i, bool high) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
      return false;
    const unsigned v = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
    return high ? (v >= 0xD800 && v <= 0xDBFF) : (v >= 0xDC00 && v <= 0xDFFF);
  };
  auto is_hex4 = [&](std::size_t i) {
    if (i + 6 > text.size())
      return false;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      if (!std::isxdigit(static_cast<unsigned char>(text[k])))
        return false;
    }
    return true;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u' && is_hex4(i)) {
      if (surrogate_at(i, true) && is_hex4(i + 6) && surrogate_at(i + 6, false)) {
        out.append(text, i, 12);
        i += 11;
        continue;
      }
      if (surrogate_at(i, true) || surrogate_at(i, false)) {
        out += "\\uFFFD";
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string origin_of(const url::Url& u) {
  const std::string_view s = u.scheme();
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    return std::string(u.protocol()) + "//" + std::string(u.host());
  }
  if (s == "blob") {
    auto inner = url::parse(u.pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
      return origin_of(*inner);
    }
  }
  return "null";
}

std::string show(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns "" when the case agrees, else what differs.
std::string check_case(const nlohmann::json& c) {
  const std::string input = c["input"].get<std::string>();
  const bool expect_failure =
      c.contains("failure") && c["failure"].is_boolean() && c["failure"].get<bool>();
  std::optional<url::Url> base;
  if (c.contains("base") && c["base"].is_string()) {
    auto b = url::parse(c["base"].get<std::string>());
    if (!b) {
      return expect_failure ? "" : "base failed: " + std::string(b.error().message);
    }
    base = std::move(*b);
  }
  auto r = url::parse(input, base ? &*base : nullptr);
  if (expect_failure) {
    return r ? "expected failure, got " + std::string(r->href()) : "";
  }
  if (!r) {
    return "failed: " + std::string(r.error().message);
  }
  const url::Url& u = *r;
  const std::pair<const char*, std::string> fields[] = {
      {"href", std::string(u.href())},
      {"protocol", std::string(u.protocol())},
      {"username", std::string(u.username())},
      {"password", std::string(u.password())},
      {"host", std::string(u.host())},
      {"hostname", std::string(u.hostname())},
      {"port", std::string(u.port())},
      {"pathname", std::string(u.pathname())},
      {"search", std::string(u.search())},
      {"hash", std::string(u.hash())},
      {"origin", origin_of(u)},
  };
  std::string diff;
  for (const auto& [name, actual] : fields) {
    if (c.contains(name) && c[name].is_string() && c[name].get<std::string>() != actual) {
      diff += std::string(name) + ": expected " + show(c[name]) + ", got " + show(actual) + "; ";
    }
  }
  return diff;
}

TEST(WptUrl, EveryCaseAgrees) {
  const std::string path = std::string(KAVEX_TESTDATA_DIR) + "/wpt-url/urltestdata.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    GTEST_SKIP() << "web-platform-tests URL data not found at " << path;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const auto data = nlohmann::json::parse(replace_lone_surrogate_escapes(ss.str()), nullptr, false);
  ASSERT_TRUE(data.is_array()) << "unreadable " << path;

  int cases = 0, disagreeing = 0, unexpected = 0;
  std::set<std::string> allowed_seen_disagreeing;
  std::vector<std::string> allowed_but_agreeing;
  for (const auto& c : data) {
    if (!c.is_object()) {
      continue; // a comment
    }
    ++cases;
    const std::string diff = check_case(c);
    const std::string input = c["input"].get<std::string>();
    const bool allowed = allowed_disagreements().count(input) != 0;
    if (diff.empty()) {
      if (allowed) {
        allowed_but_agreeing.push_back(show(c["input"]) + " base " + show(c["base"]));
      }
      continue;
    }
    ++disagreeing;
    if (allowed) {
      allowed_seen_disagreeing.insert(input);
    }
    unexpected += allowed ? 0 : 1;
    std::cout << (allowed ? "allowed  " : "DISAGREE ") << show(c["input"]) << " base "
              << show(c["base"]) << ": " << diff << "\n";
  }
  std::cout << cases << " cases, " << disagreeing << " disagree, " << unexpected
            << " not on the allowed list\n";
  EXPECT_GT(cases, 500);
  EXPECT_EQ(unexpected, 0);
  // An allowed entry that no longer disagrees (or names no case) is stale and must go.
  for (const std::string& input : allowed_but_agreeing) {
    ADD_FAILURE() << "on the allowed list but agrees: " << input;
  }
  for (const auto& [input, reason] : allowed_disagreements()) {
    EXPECT_EQ(allowed_seen_disagreeing.count(input), 1u)
        << "allowed entry disagrees in no case: " << input;
  }
}

} // namespace
