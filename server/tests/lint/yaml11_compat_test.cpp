// Plain scalars a YAML 1.1 reader takes for booleans or octal numbers: exact messages, severities
// and ranges on the scalar's line.
#include "lint/yaml11_compat.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lint_check.hpp"

namespace {

// Severity is not passed in: the check itself gives warnings for booleans and information for
// octals, as the two builders below expect.
std::string check(std::string_view text) {
  return lint_test::run_per_document(text, [&](const auto& root, auto& out, const auto& index) {
    lint::yaml11_compat::collect_yaml11_diagnostics(root, out, 0, index);
  });
}

// The scalar's own spelling is quoted back unchanged, so "Off" stays "Off", while the suggested
// replacement is the lower-case true or false.
std::string boolean(const std::string& range, const std::string& t, const std::string& c) {
  return "yaml11Boolean W " + range + " \"" + t +
         "\" is a boolean in YAML 1.1 but a string in YAML 1.2. Most tools use 1.1 parsers and "
         "will interpret this as " +
         c + ". Quote it (\"" + t + "\") or use " + c + ".\n";
}

// Dropping the first character turns the leading 0 into the 0o prefix: 0755 becomes 0o755 and 00
// becomes 0o0. The text must not be empty, or substr(1) throws.
std::string octal(const std::string& range, const std::string& t, const std::string& n) {
  return "yaml11Octal I " + range + " \"" + t + "\" is octal " + n +
         " in YAML 1.1 but the string \"" + t + "\" in YAML 1.2. Quote it (\"" + t +
         "\") or use 0o" + t.substr(1) + " (YAML 1.2 only).\n";
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(Yaml11Compat, Table) {
  // 0755 is 7*64 + 5*8 + 5 = 493. Twenty-one sevens after the leading 0 fill 63 bits, giving
  // 9223372036854775807; putting a 1 before them exceeds the signed range, and the message then
  // shows 0. A lone 0, 08 and 0o7 are not taken as octal. For the tagged scalar the range starts
  // at column 9, at the text and not at the tag.
  const Case cases[] = {
      {"yes is true", "enabled: yes", boolean("0:9-0:12", "yes", "true")},
      {"quoted is left alone", "enabled: 'yes'", ""},
      {"double-quoted and block scalars too", "a: \"on\"\nb: |\n  off\nc: >\n  0755\n", ""},
      {"a key is examined", "Off: 1", boolean("0:0-0:3", "Off", "false")},
      {"y is true", "x: y", boolean("0:3-0:4", "y", "true")},
      {"N is false", "x: N", boolean("0:3-0:4", "N", "false")},
      {"mixed case is no boolean", "x: yEs\nw: True\nz: true", ""},
      {"octal", "mode: 0755", octal("0:6-0:10", "0755", "493")},
      {"zero and non-octal digits", "v: 0\nm: 08\no: 0o7", ""},
      {"00 is octal zero", "v: 00", octal("0:3-0:5", "00", "0")},
      {"largest signed value", "v: 0777777777777777777777",
       octal("0:3-0:25", "0777777777777777777777", "9223372036854775807")},
      {"past the signed range reads as 0", "v: 01777777777777777777777",
       octal("0:3-0:26", "01777777777777777777777", "0")},
      {"key before value, in sequences", "- on: 07\n- OFF",
       boolean("0:2-0:4", "on", "true") + octal("0:6-0:8", "07", "7") +
           boolean("1:2-1:5", "OFF", "false")},
      {"a tagged plain scalar is still plain", "a: !!str no", boolean("0:9-0:11", "no", "false")},
      {"flow collections", "[yes, {n: 010}]",
       boolean("0:1-0:4", "yes", "true") + boolean("0:7-0:8", "n", "false") +
           octal("0:10-0:13", "010", "8")},
      {"columns in characters", "\xC3\xA9\xC3\xA9: on", boolean("0:4-0:6", "on", "true")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole output is compared, so the order of findings counts too: in "- on: 07" the key's
    // boolean must come before the value's octal.
    EXPECT_EQ(check(c.text), c.expected);
  }
}

} // namespace
