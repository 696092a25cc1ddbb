// Hosts from the web-platform-tests IDNA suite (IdnaTestV2.json). libidn2 follows IDNA2008 more
// strictly than UTS 46 in places (symbols, hyphens in non-ASCII labels, labels over 63 bytes,
// newer Unicode), so some valid hosts are refused; that is listed, not failed. What must never
// happen is the other way round: accepting a host the URL rules refuse.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "url/url.hpp"

namespace {

TEST(IdnaSuite, NoRefusedHostIsAccepted) {
  const std::string path = std::string(KAVEX_TESTDATA_DIR) + "/wpt-url/IdnaTestV2.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    GTEST_SKIP() << "web-platform-tests IDNA data not found at " << path;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const auto data = nlohmann::json::parse(ss.str(), nullptr, false);
  ASSERT_TRUE(data.is_array()) << "unreadable " << path;

  int cases = 0, refused_valid = 0, wrong = 0;
  for (const auto& c : data) {
    if (!c.is_object() || !c["input"].is_string()) {
      continue;
    }
    const std::string input = c["input"].get<std::string>();
    // Characters that end the host or start userinfo or a port would test the URL parser, not
    // the host; an empty input would make "x" the host.
    if (input.empty() || input.find_first_of("?#/\\@:") != std::string::npos) {
      continue;
    }
    ++cases;
    auto r = url::parse("https://" + input + "/x");
    const std::string dump =
        c["input"].dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (c["output"].is_null()) {
      if (r) {
        ++wrong;
        std::cout << "ACCEPTED " << dump << " as " << r->hostname() << "\n";
      }
    } else if (!r) {
      ++refused_valid;
    } else if (r->hostname() != c["output"].get<std::string>()) {
      ++wrong;
      std::cout << "WRONG " << dump << ": expected " << c["output"].get<std::string>() << ", got "
                << r->hostname() << "\n";
    }
  }
  std::cout << cases << " IDNA cases; " << refused_valid
            << " valid hosts refused (libidn2 is stricter); " << wrong << " accepted wrongly\n";
  EXPECT_GT(cases, 1500);
  EXPECT_EQ(wrong, 0);
}

} // namespace
