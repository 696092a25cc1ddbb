// Hosts from the web-platform-tests IDNA suite (IdnaTestV2.json). libidn2 follows IDNA2008 more
// strictly than UTS 46 in places (symbols, hyphens in non-ASCII labels, labels over 63 bytes,
// newer Unicode), so some valid hosts are refused. Those are pinned below by input: a host that
// starts being refused, or one that stops being refused, fails the test, so any change in what
// libidn2 accepts is seen. What must never happen is the other way round: accepting a host the
// URL rules refuse.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "url/url.hpp"

namespace {

// The valid hosts of the suite that libidn2 refuses, as JSON strings with every character beyond
// ASCII escaped (for the reasons named at the top of this file).
constexpr const char* kRefusedValidHosts = R"([
    "-.xn----ptf",
    "-.xn--6vj",
    "-.xn--mlj8559d",
    "-\u3002\u2e90",
    "-\uff61\u2e90",
    "-\ud800\udef7\ud81b\udf91\u3002\udb40\uddac",
    ".xn--ss--bi1b",
    "1.ASSBCSSSSSSSSD\u03a3\u03a3SSSSSSSSSSSSSSSSESSSSSSSSSSSSSSSSSSSSXSSSSSSSSSSSSSSSSSSSSYSSSSSSSSSSSSSSSS\u0302SSZ",
    "1.ASSBCSSSSSSSSD\u03a3\u03a3SSSSSSSSSSSSSSSSESSSSSSSSSSSSSSSSSSSSXSSSSSSSSSSSSSSSSSSSSYSSSSSSSSSSSSSSS\u015cSSZ",
    "1.Assbcssssssssd\u03c3\u03c3ssssssssssssssssessssssssssssssssssssxssssssssssssssssssssyssssssssssssssss\u0302ssz",
    "1.Assbcssssssssd\u03c3\u03c3ssssssssssssssssessssssssssssssssssssxssssssssssssssssssssysssssssssssssss\u015dssz",
    "1.assbcssssssssd\u03c3\u03c3ssssssssssssssssessssssssssssssssssssxssssssssssssssssssssyssssssssssssssss\u0302ssz",
    "1.assbcssssssssd\u03c3\u03c3ssssssssssssssssessssssssssssssssssssxssssssssssssssssssssysssssssssssssss\u015dssz",
    "1.xn----zw5a.xn--kp5b",
    "1.xn--assbcssssssssdssssssssssssssssessssssssssssssssssssxssssssssssssssssssssysssssssssssssssssz-pxq1419aa",
    "1234567890A\u03081234567890123456789012345678901234567890123456",
    "1234567890a\u03081234567890123456789012345678901234567890123456",
    "1234567890\u00c41234567890123456789012345678901234567890123456",
    "1234567890\u00e41234567890123456789012345678901234567890123456",
    "1\ud836\ude19\u2e16.",
    "84\ud834\ude3b.\ud800\udef5\u26e7",
    "9\u9681\u2bee.",
    "A.B..-Q--A\u0308-.E",
    "A.B..-Q--\u00c4-.E",
    "A.b..-Q--A\u0308-.E",
    "A.b..-Q--\u00c4-.E",
    "a.b..-q--a\u0308-.e",
    "a.b..-q--\u00e4-.e",
    "a.b..xn---q----jra.e",
    "ss.xn--lgd921mvv0m",
    "ss.\ud800\udef3\u2d0c\u0fb8",
    "ss\u3002\ud800\udef3\u2d0c\u0fb8",
    "ss\uaaf6\u18a5.\u22b6\u2d21\u2d16",
    "ss\uff61\ud800\udef3\u2d0c\u0fb8",
    "xn----1fa1788k.",
    "xn----3vs.xn--0kj",
    "xn----991iq40y.",
    "xn----o9p.xn--rc9a",
    "xn----zmb.1-",
    "xn----zmb.xn--rlj2573p",
    "xn--1-5bt6845n.",
    "xn--1-o7j0610f..xn----381i",
    "xn--12345678901234567890123456789012345678901234567890123456-fxe",
    "xn--3xa.xn--1-gocmu97674d.",
    "xn--4xa.xn--1-gocmu97674d.",
    "xn--53h",
    "xn--59e.xn----5jd",
    "xn--7a",
    "xn--84-s850a.xn--59h6326e",
    "xn--9-mfs8024b.",
    "xn--ej0b.xn----d87b",
    "xn--fc9a.xn----qmg097k469k",
    "xn--hwe.xn--ss-ci1ub261a",
    "xn--hwe.xn--zca4946pblnc",
    "xn--ilj2659d.xn--5-dug9054m",
    "xn--ju8a625r.xn--hpb0073k",
    "xn--mbm8237g..xn--7-7hf",
    "xn--pkf",
    "xn--pt9c.xn--0kjya",
    "xn--r97c.",
    "xn--ss-4epx629f.xn--ifh802b6a",
    "xn--ve6h.xn--jgb1694kz0b2176a",
    "xn--xn--a--gua.pt",
    "xn--zca.xn--lgd921mvv0m",
    "\u00a1",
    "\u00df.\ud800\udef3\u2d0c\u0fb8",
    "\u00df\u3002\ud800\udef3\u2d0c\u0fb8",
    "\u00df\uff61\ud800\udef3\u2d0c\u0fb8",
    "\u03a3.\u0641\u0645\u064a\ud83d\udf9b1.",
    "\u03c2.\u0641\u0645\u064a\ud83d\udf9b1.",
    "\u03c3.\u0641\u0645\u064a\ud83d\udf9b1.",
    "\u16ad.\ud834\udf20SS\ud81a\udef1",
    "\u16ad.\ud834\udf20Ss\ud81a\udef1",
    "\u16ad.\ud834\udf20ss\ud81a\udef1",
    "\u16ad.\ud834\udf20\u00df\ud81a\udef1",
    "\u16ad\u3002\ud834\udf20SS\ud81a\udef1",
    "\u16ad\u3002\ud834\udf20Ss\ud81a\udef1",
    "\u16ad\u3002\ud834\udf20ss\ud81a\udef1",
    "\u16ad\u3002\ud834\udf20\u00df\ud81a\udef1",
    "\u16ad\uff61\ud834\udf20SS\ud81a\udef1",
    "\u16ad\uff61\ud834\udf20Ss\ud81a\udef1",
    "\u16ad\uff61\ud834\udf20ss\ud81a\udef1",
    "\u16ad\uff61\ud834\udf20\u00df\ud81a\udef1",
    "\u188c.-\u085a",
    "\u188c\uff0e-\u085a",
    "\u19da",
    "\u2615",
    "\u2d1a\ud800\udef8.5\ud7f6\u103a",
    "\u2d1a\ud800\udef8\udb40\udd04\u30025\ud7f6\u103a",
    "\u2d1a\ud800\udef8\udb40\udd04\u3002\ud835\udfdd\ud7f6\u103a",
    "\u3a1b\ud823\udc4e.\u30027\u0d01",
    "\ua5f7\ud804\udd80.\u075d\ud802\ude52",
    "\ua846\u3002\u2184\u0fb5\u1102\u116a\u11c1-",
    "\ua846\u3002\u2184\u0fb5\ub1ae-",
    "\ud800\udef7.",
    "\ud802\ude57.\u2d09\u2d15",
    "\ud83a\udd15.\ud802\udf90\ud83a\udc81\ud803\ude60\u0624",
    "\ud83a\udd15.\ud802\udf90\ud83a\udc81\ud803\ude60\u0648\u0654",
    "\ud83a\udd37.\ud802\udf90\ud83a\udc81\ud803\ude60\u0624",
    "\ud83a\udd37.\ud802\udf90\ud83a\udc81\ud803\ude60\u0648\u0654",
    "\udb40\udd3d-.-\u0dca",
    "\udb40\udd3d-\uff0e-\u0dca",
    "\udb40\udd93\u26cf-\u3002\ua852"
])";

// `text` as a JSON string with every character beyond ASCII escaped, as the list above holds it.
std::string escaped(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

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

  const auto pinned_list = nlohmann::json::parse(kRefusedValidHosts);
  const std::set<std::string> pinned(pinned_list.begin(), pinned_list.end());
  std::set<std::string> refused;
  int cases = 0, wrong = 0;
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
    const std::string dump = escaped(input);
    if (c["output"].is_null()) {
      if (r) {
        ++wrong;
        std::cout << "ACCEPTED " << dump << " as " << r->hostname() << "\n";
      }
    } else if (!r) {
      refused.insert(input);
    } else if (r->hostname() != c["output"].get<std::string>()) {
      ++wrong;
      std::cout << "WRONG " << dump << ": expected " << c["output"].get<std::string>() << ", got "
                << r->hostname() << "\n";
    }
  }
  std::cout << cases << " IDNA cases; " << refused.size()
            << " valid hosts refused (libidn2 is stricter); " << wrong << " accepted wrongly\n";
  EXPECT_GT(cases, 1500);
  EXPECT_EQ(wrong, 0);
  for (const std::string& input : refused) {
    if (pinned.count(input) == 0) {
      ADD_FAILURE() << "valid host now refused: " << escaped(input);
    }
  }
  for (const std::string& input : pinned) {
    if (refused.count(input) == 0) {
      ADD_FAILURE() << "valid host no longer refused (or no longer in the suite): "
                    << escaped(input);
    }
  }
}

} // namespace
