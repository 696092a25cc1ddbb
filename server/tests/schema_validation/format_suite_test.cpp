// Every string instance of the public JSON Schema test suite's format files (draft 2020-12,
// optional/format) through our format checks. The suite follows the full RFCs; our checks follow
// deliberately simpler acceptance rules in places, so each known disagreement is listed below
// with the rule that decides it. Any other disagreement fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "schema_validation/formats/formats.hpp"

namespace {

// (format, instance) pairs on which we knowingly differ from the suite, and why.
const std::set<std::pair<std::string, std::string>>& known_disagreements() {
  static const std::set<std::pair<std::string, std::string>> known = {
      // date-time: the suite says invalid. A leap second (second 60) is accepted in any minute of
      // any hour.
      {"date-time", "1998-12-31T23:58:60Z"},
      {"date-time", "1998-12-31T22:59:60Z"},
      // duration: the suite says invalid. Designators may be skipped (P1Y2D, PT1H2S); only their
      // order is checked.
      {"duration", "P1Y2D"},
      {"duration", "PT1H2S"},
      // email: the suite says invalid. Only the domain after the last at sign is checked:
      // non-empty, holds a ".", does not begin or end with one. The local part and the domain's
      // characters are not looked at.
      {"email", ".test@example.com"},
      {"email", "test.@example.com"},
      {"email", "te..st@example.com"},
      {"email", "joe.bloggs@invalid=domain.com"},
      {"email", "joe.bloggs@[127.0.0.300]"},
      {"email", "user1@oceania.org, user2@oceania.org"},
      {"email", "\"Winston Smith\" <winston.smith@recdep.minitrue> (Records Department)"},
      {"email", "joe bloggs@example.com"},
      // email: the suite says valid. The domain after the last at sign must hold a "." (an address
      // literal of "::1" does not).
      {"email", "joe.bloggs@[IPv6:::1]"},
      // hostname: the suite says invalid. Labels are plain ASCII letters, digits and "-": "xn--"
      // labels are not decoded, "--" in the third and fourth position is allowed, and one final
      // "." is dropped.
      {"hostname", "example."},
      {"hostname", "xn--X"},
      {"hostname", "xn--07jt112bpxg.xn--9t4b11yi5a"},
      {"hostname", "xn--hello-txk"},
      {"hostname", "xn--hello-zed"},
      {"hostname", "xn--hello-6bf"},
      {"hostname", "xn--chb89f"},
      {"hostname", "xn--07jceefgh4c"},
      {"hostname", "xn--al-0ea"},
      {"hostname", "xn--l-fda"},
      {"hostname", "xn--la-0ea"},
      {"hostname", "xn--l-gda"},
      {"hostname", "xn--S-jib3p"},
      {"hostname", "xn--wva3j"},
      {"hostname", "xn--A-2hc5h"},
      {"hostname", "xn--5db1e"},
      {"hostname", "xn--A-2hc8h"},
      {"hostname", "xn--5db3e"},
      {"hostname", "xn--defabc-k64e"},
      {"hostname", "xn--vek"},
      {"hostname", "xn--ngb6iyr"},
      {"hostname", "xn--11b2er09f"},
      {"hostname", "xn--02b508i"},
      {"hostname", "XN--aa---o47jg78q"},
      // idn-hostname: the suite says invalid. The conversion is UTS 46 processing: its context
      // rules for joiners and bidi text apply, the CONTEXTO rules of IDNA2008 (middle dots, Greek
      // keraia, Hebrew geresh, katakana middle dot) are not part of it; and the DNS length check
      // leaves out the root label, so one final dot (or a full stop that maps to one) is allowed,
      // as for "hostname".
      {"idn-hostname", "a\xC2\xB7l"},
      {"idn-hostname", "\xC2\xB7l"},
      {"idn-hostname", "l\xC2\xB7"
                       "a"},
      {"idn-hostname", "l\xC2\xB7"},
      {"idn-hostname", "\xCE\xB1\xCD\xB5S"},
      {"idn-hostname", "\xCE\xB1\xCD\xB5"},
      {"idn-hostname", "\xD7\xB3\xD7\x91"},
      {"idn-hostname", "\xD7\xB4\xD7\x91"},
      {"idn-hostname", "def\xE3\x83\xBB"
                       "abc"},
      {"idn-hostname", "\xE3\x83\xBB"},
      {"idn-hostname", "example."},
      {"idn-hostname", "example\xE3\x80\x82"},
      {"idn-hostname", "example\xEF\xBC\x8E"},
      {"idn-hostname", "example\xEF\xBD\xA1"},
      // ipv6: the suite says invalid. Everything from the first "%" (a zone) is ignored.
      {"ipv6", "fe80::a%eth1"},
      // regex: the suite says invalid. Whatever one of the two regular-expression engines
      // compiles is accepted, whether ECMA 262 has it or not.
      {"regex", "\\a"},
      {"regex", "(?P<name>x)"},
      {"regex", "(?P<n>a)(?P=n)"},
      {"regex", "(?#comment)a"},
      {"regex", "(?i)abc"},
      {"regex", "(?ims)abc"},
      // regex: the suite says valid. Whatever both engines refuse is rejected: a lookbehind of
      // varying length.
      {"regex", "(?<=a+)b"},
      // relative-json-pointer: the suite says invalid. Leading zeros are allowed in the leading
      // number.
      {"relative-json-pointer", "01/a"},
      {"relative-json-pointer", "01#"},
      // time: the suite says invalid. A leap second (second 60) is accepted in any minute of any
      // hour, whatever the offset.
      {"time", "22:59:60Z"},
      {"time", "23:58:60Z"},
      {"time", "22:59:60+00:00"},
      {"time", "23:58:60+00:00"},
      {"time", "23:59:60+01:00"},
      {"time", "23:59:60+00:30"},
      {"time", "23:59:60-01:00"},
      {"time", "23:59:60-00:30"},
      {"time", "22:59:60Z"},
      {"time", "23:58:60Z"},
      // uri: the suite says invalid. Only the scheme before the first ":" is checked; what follows
      // is not looked at.
      {"uri", "http:// shouldfail.com"},
      {"uri", "https://[@example.org/test.txt"},
      {"uri", "https://example.org/foobar\xC2\xAE.txt"},
      {"uri", "https://example.org/foobar\\.txt"},
      {"uri", "https://example.org/foobar\".txt"},
      {"uri", "https://example.org/foobar<>.txt"},
      {"uri", "https://example.org/foobar{}.txt"},
      {"uri", "https://example.org/foobar^.txt"},
      {"uri", "https://example.org/foobar`.txt"},
      {"uri", "https://example.org/foo bar.txt"},
      {"uri", "https://example.org/foobar|.txt"},
      {"uri", "http://example.com/%6G"},
      {"uri", "http://example.com/%A"},
      {"uri", "http://example.com/%"},
      {"uri", "http://example.com:abc/path"},
      {"uri", "http://[::ffff:01.2.3.4]"},
      {"uri", "http:/[::1]"},
      // uri-reference: the suite says invalid. A text that begins with "/", "?" or "#", holds no
      // ":", or has a valid scheme is accepted without looking further.
      {"uri-reference", "\\\\WINDOWS\\fileshare"},
      {"uri-reference", "#frag\\ment"},
      {"uri-reference", "/foobar\xC2\xAE.txt"},
      {"uri-reference", "https://example.org/foobar\\.txt"},
      {"uri-reference", "/%zz"},
      {"uri-reference", "/a\"b"},
      {"uri-reference", "/[::1]"},
      {"uri-reference", "//example.com:abc/p"},
      {"uri-reference", "//a@b@example.com/"},
      {"uri-reference", "//[::ffff:192.168.0.01]/p"},
      // uri-reference: the suite says valid. A text with a ":" whose part before the first ":" is
      // no valid scheme is rejected.
      {"uri-reference", "./this:that"},
      // uri-template: the suite says invalid. Only control bytes and the brace structure are
      // checked; nothing inside braces.
      {"uri-template", "{}"},
      {"uri-template", "{a,,b}"},
      {"uri-template", "{v:0}"},
      {"uri-template", "{v:10000}"},
      {"uri-template", "{a..b}"},
      {"uri-template", "{v:01}"},
      {"uri-template", "a b"},
      {"uri-template", "{a,}"},
      {"uri-template", "{var=def}"},
      {"uri-template", "{,+var}"},
  };
  return known;
}

TEST(FormatSuite, Draft2020OptionalFormat) {
  const std::filesystem::path dir = std::filesystem::path(KAVEX_TESTDATA_DIR) /
                                    "json-schema-test-suite/tests/draft2020-12/optional/format";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    GTEST_SKIP() << "JSON Schema test suite not found at " << dir;
  }
  int checked = 0, known = 0;
  std::set<std::pair<std::string, std::string>> seen_known;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto groups = nlohmann::json::parse(ss.str(), nullptr, false);
    ASSERT_TRUE(groups.is_array()) << "unreadable " << file.path();
    for (const auto& group : groups) {
      const auto& schema = group["schema"];
      // Only schemas made of "format" alone (besides "$schema"): others test more keywords.
      if (!schema.is_object() || !schema.contains("format") || !schema["format"].is_string() ||
          schema.size() != (schema.contains("$schema") ? 2u : 1u)) {
        continue;
      }
      const std::string format = schema["format"].get<std::string>();
      for (const auto& test : group["tests"]) {
        if (!test["data"].is_string()) {
          continue; // formats apply to strings only
        }
        const std::string data = test["data"].get<std::string>();
        const bool expected = test["valid"].get<bool>();
        const bool actual = schema_validation::formats::format_accepts(format, data);
        ++checked;
        if (actual == expected) {
          continue;
        }
        if (known_disagreements().count({format, data}) != 0) {
          ++known;
          seen_known.insert({format, data});
          continue;
        }
        ADD_FAILURE() << file.path().filename().string() << ": format \"" << format
                      << "\", instance " << nlohmann::json(data).dump() << ": suite says "
                      << (expected ? "valid" : "invalid") << " (" << test["description"] << ")";
      }
    }
  }
  std::cout << "format suite: " << checked << " string instances, " << known
            << " known disagreements\n";
  EXPECT_GT(checked, 0);
  // A listed disagreement that no longer occurs means the table is stale.
  for (const auto& entry : known_disagreements()) {
    EXPECT_EQ(seen_known.count(entry), 1u)
        << "listed disagreement did not occur: " << entry.first << " " << entry.second;
  }
}

} // namespace
