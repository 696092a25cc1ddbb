// Accept/reject tables for every string format, one table per format. Rows come from the
// acceptance rules and their edges; a row's comment says why where it is not obvious.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema_validation/formats/bidi.hpp"
#include "schema_validation/formats/formats.hpp"

namespace {

using schema_validation::formats::find_format;
using schema_validation::formats::format_accepts;
using schema_validation::formats::FormatCheck;

// `text` is a std::string so that a row can carry a NUL byte, as one of the uri-template rows
// does.
struct Row {
  std::string text;
  bool valid;
};

// Runs every row through the check of `format`, found by name as the validation walk finds it.
void check(std::string_view format, const std::vector<Row>& rows) {
  // The lookup gives a null pointer for a name it does not know, so a misspelt format in a test
  // must be caught before the first call.
  const FormatCheck fn = find_format(format);
  // ASSERT leaves only this function, not the calling test, which is enough as each table makes a
  // single call to it.
  ASSERT_NE(fn, nullptr) << format;
  for (const Row& row : rows) {
    // Each row is asked twice, through the function found by name and through format_accepts, so
    // the two ways in cannot drift apart. The row's text is printed because the loop gives no
    // other hint of which row failed.
    EXPECT_EQ(fn(row.text), row.valid) << format << ": \"" << row.text << "\"";
    EXPECT_EQ(format_accepts(format, row.text), row.valid) << format << ": \"" << row.text << "\"";
  }
}

// The form is fixed at ten bytes: four digits, two and two, with a hyphen between them. Digits are
// ASCII only, and the day is held against the length of its month.
TEST(Formats, Date) {
  // February 29 needs a leap year: 2024 divides by 4 and not by 100, 1900 divides by 100 but
  // leaves 300 over 400, and 2000 and 0 divide by 400. April 31 fails although 31 is a possible
  // day in other months.
  check("date", {
                    {"2024-02-29", true},
                    {"2000-02-29", true}, // divisible by 400
                    {"0000-02-29", true}, // year 0 is a leap year
                    {"2023-02-29", false},
                    {"1900-02-29", false}, // divisible by 100, not 400
                    {"2023-02-28", true},
                    {"2024-04-30", true},
                    {"2024-04-31", false},
                    {"2024-12-31", true},
                    {"2024-13-01", false},
                    {"2024-00-10", false},
                    {"2024-01-00", false},
                    {"2024-01-32", false},
                    {"2024-1-01", false},   // 9 bytes
                    {"2024-01-011", false}, // 11 bytes
                    {"2024/01/01", false},
                    {"20x4-01-01", false},
                    {"2024-0a-01", false},
                    {"", false},
                    {"\xD9\xA1\xD9\xA9\xD9\xA6\xD9\xA3-01-01", false}, // Arabic-Indic digits
                });
}

// A time is hh:mm:ss, then an optional fraction with at least one digit, then exactly one offset,
// which is required: Z in either case, or a sign with hh:mm.
TEST(Formats, Time) {
  // The offset has the same limits as a clock: 23:59 is the largest accepted, while 24:00 and
  // 01:60 fail. Seconds go up to 60, so 61 is the first one refused.
  check("time", {
                    {"12:30:00Z", true},
                    {"23:59:60.123z", true},
                    {"08:00:00+05:30", true},
                    {"23:59:60Z", true}, // a leap second in any minute
                    {"00:00:00-23:59", true},
                    {"12:00:00.5+00:00", true},
                    {"12:30:00", false}, // no offset
                    {"24:00:00Z", false},
                    {"12:60:00Z", false},
                    {"12:00:61Z", false},
                    {"12:30:00+5:30", false}, // offset hour of one digit
                    {"12:00:00.Z", false},    // a dot without digits
                    {"12:00:00Z+01:00", false},
                    {"12:00:00+24:00", false},
                    {"12:00:00+01:60", false},
                    {"12:00:00+0100", false},
                    {"1:00:00Z", false},
                    {"12:00Z", false},
                    {"Z", false},
                    {"12:00:00.1a2Z", false},
                    {"12-00-00Z", false},
                    {"", false},
                    {"+01:00", false},
                });
}

// The text is a date and a time joined by one T of either case, and each part follows the rules of
// its own table above.
TEST(Formats, DateTime) {
  // February 30 fails in the date part and hour 25 in the time part. With "TT" the second T is
  // left at the front of the time, which must begin with a digit. The 15:59:60-08:00 row is
  // 23:59:60 in UTC, a place where a real leap second can fall.
  check("date-time", {
                         {"2024-01-01T10:00:00Z", true},
                         {"2024-01-01t10:00:00z", true},
                         {"1990-12-31T15:59:60-08:00", true},
                         {"2024-01-01T10:00:00.123456+01:00", true},
                         {"2024-01-01 10:00:00Z", false}, // a space instead of T
                         {"2024-01-01", false},
                         {"2024-02-30T10:00:00Z", false},
                         {"2024-01-01T25:00:00Z", false},
                         {"2024-01-01T10:00:00", false},
                         {"T10:00:00Z", false},
                         {"2024-01-01TT10:00:00Z", false},
                         {"", false},
                     });
}

// After an uppercase P come date parts, then optionally T with time parts. Numbers are whole, each
// needs its designator, and weeks stand alone: "P2W" passes and "P1Y2W" does not.
TEST(Formats, Duration) {
  // M is a designator on both sides of the T, so "PT5M" is valid while "P1M1Y" fails only by its
  // order. An empty duration is refused, and so is a T with nothing after it: "P", "PT" and
  // "P1YT".
  check("duration", {
                        {"P1Y2M3DT4H5M6S", true},
                        {"PT5M", true},
                        {"P1Y1D", true}, // skipping a designator
                        {"P2W", true},
                        {"P10W", true},
                        {"P1D", true},
                        {"PT36H", true},
                        {"P0D", true},
                        {"P", false},
                        {"PT", false},
                        {"P1YT", false},
                        {"P1M1Y", false}, // out of order
                        {"P1Y1Y", false}, // repeated
                        {"PT1.5S", false},
                        {"P1Y2W", false},
                        {"PW", false},
                        {"P1.5W", false},
                        {"P1", false},
                        {"PY", false},
                        {"P-1D", false},
                        {"1D", false},
                        {"p1D", false},
                        {"PT1D", false}, // D is no time designator
                        {"P1H", false},  // H is no date designator
                        {"P1DT1H1M1S1", false},
                        {"P1Y\xD9\xA1M", false},
                        {"", false},
                    });
}

// The helper takes one side of the T and the designators allowed there, in the order they must
// appear.
TEST(Formats, DurationDesignators) {
  using schema_validation::formats::is_valid_duration_designators;
  // Empty text passes here, although "P" and "PT" are refused as durations. That refusal therefore
  // belongs to the caller and would be lost if it relied on this helper alone.
  EXPECT_TRUE(is_valid_duration_designators("", "YMD"));
  EXPECT_TRUE(is_valid_duration_designators("1Y2M3D", "YMD"));
  EXPECT_TRUE(is_valid_duration_designators("12H", "HMS"));
  // Digits are not limited in number, and leading zeros are fine.
  EXPECT_TRUE(is_valid_duration_designators("007S", "HMS"));
  // S is the last letter of "HMS", so nothing may follow it and the H comes too late.
  EXPECT_FALSE(is_valid_duration_designators("1S1H", "HMS"));
  EXPECT_FALSE(is_valid_duration_designators("M", "HMS"));
  EXPECT_FALSE(is_valid_duration_designators("1", "HMS"));
  // Y is a good designator for a date, but it is not in the list given here.
  EXPECT_FALSE(is_valid_duration_designators("1Y", "HMS"));
}

// The text is split at the last at sign. The part before it must not be empty, and the domain
// needs a dot that is neither its first nor its last character.
TEST(Formats, Email) {
  check("email", {
                     {"joe.bloggs@example.com", true},
                     {"te~st@example.com", true},
                     {"a b@c@example.com", true}, // only the domain after the last @ counts
                     {"\"joe bloggs\"@example.com", true},
                     {"x@a.b.c", true},
                     {"joe@localhost", false}, // no dot in the domain
                     {"@example.com", false},
                     {"joe@", false},
                     {"joe@.example.com", false},
                     {"joe@example.com.", false},
                     {"joe.example.com", false},
                     {"", false},
                 });
}

// The domain is held to host name rules here, not to the dot rule of "email". That makes
// "joe@localhost" valid in this table and invalid in the one above, and refuses an underscore or a
// leading hyphen in a label.
TEST(Formats, IdnEmail) {
  check("idn-email", {
                         {"joe@example.com", true},
                         {"\xEC\x8B\xA4\xEB\xA1\x80@\xEC\x8B\xA4\xEB\xA1\x80.\xED\x85\x8C\xEC\x8A"
                          "\xA4\xED\x8A\xB8",
                          true},                  // 실례@실례.테스트
                         {"joe@localhost", true}, // a single label is a domain
                         {"2962", false},
                         {"@example.com", false},
                         {"joe@", false},
                         {"joe@exa_mple.com", false},
                         {"joe@-example.com", false},
                     });
}

TEST(Formats, Hostname) {
  const std::string label63(63, 'a');
  // Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253 bytes, the
  // longest name accepted.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  // The two rows at the length limit prove nothing unless the name is exactly this long, so the
  // sum is checked first.
  ASSERT_EQ(name253.size(), 253u);
  // The length is measured before the final dot is dropped, so `name253` with a dot is refused
  // although 253 bytes would remain. Only one dot is dropped: "." leaves nothing and "a.com.."
  // leaves an empty last label, and both fail.
  check("hostname", {
                        {"www.example.com", true},
                        {"example.com.", true}, // one final dot is dropped
                        {"localhost", true},
                        {"xn--bcher-kva.example", true}, // plain ASCII, not decoded
                        {"a-b.c", true},
                        {"1.2.3.4", true},
                        {"A.B", true},
                        {label63 + ".com", true},
                        {label63 + "a.com", false}, // 64-byte label
                        {name253, true},
                        {name253 + ".", false}, // 254 bytes before the dot is dropped
                        {"-a.com", false},
                        {"a-.com", false},
                        {"a_b.com", false},
                        {"a..b", false},
                        {".a", false},
                        {".", false},
                        {"", false},
                        {"a.com..", false},
                        {"b\xC3\xBC"
                         "cher.de",
                         false},
                        {"a b", false},
                    });
}

// Some literals are split because a hex escape takes in every hex digit after it: "\xBC" followed
// directly by "cher" would swallow the c. Keep the split when changing such a row.
TEST(Formats, IdnHostname) {
  const std::string label63(63, 'a');
  // The name is converted before it is judged, so capitals pass and a fullwidth low line fails as
  // the "_" it maps to. In the bidi rows one label can spoil another: "0a" is fine beside
  // "example", but beside a Hebrew label it breaks the rule that a label must not begin with a
  // digit. European and Arabic-Indic digits may not meet in one right-to-left label.
  check("idn-hostname",
        {
            {"example.com", true},
            {"b\xC3\xBC"
             "cher.example",
             true},                                                                  // bücher
            {"\xEC\x8B\xA4\xEB\xA1\x80.\xED\x85\x8C\xEC\x8A\xA4\xED\x8A\xB8", true}, // 실례.테스트
            {"xn--bcher-kva.example", true},
            {"EXAMPLE.com", true},
            {"example.com.", true},
            {label63, true},
            {label63 + "a", false},
            {"xn--bcher-kvb.example", false}, // Punycode that does not round-trip
            {"ab--cd.example", false},        // "--" in the third and fourth position
            {"-example.com", false},
            {"example-.com", false},
            {"exa_mple.com", false},
            {"exa mple.com", false},
            {"a..b", false},
            {"", false},
            {".", false},
            {"\xE3\x80\xAE", false}, // U+302E Hangul single dot tone mark
            {"\xC3\x28", false},     // invalid UTF-8
            {"\xEF\xBC\xBF"
             "a.com",
             false}, // fullwidth low line maps to "_"
            {std::string(260, 'a'), false},
            // Once one label holds right-to-left text, every label must follow the bidi rule.
            {"\xD7\x90\xD7\x91.example", true}, // אב.example
            {"0a.\xD7\x90", false},             // a digit-first label beside Hebrew
            {"0a.example", true},               // no right-to-left text: no rule
            {"\xD7\x90"
             "0\xD9\xA0",
             false},                             // European and Arabic-Indic digits
            {"\xD8\xA8\xD9\xA0\xDB\xB0", false}, // the same with Extended Arabic-Indic
            {"\xD7\x90"
             "a",
             false}, // a left-to-right letter inside
            {"\xD7\x90\xD7\x91"
             "1",
             true},                                                             // ends in a digit
            {"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", true}, // العربية
        });
}

// The bidi rule for host names works on these classes, so a wrong class here would show up as a
// wrong verdict in the table above.
TEST(Formats, BidiClasses) {
  using schema_validation::formats::bidi_class;
  using schema_validation::formats::BidiClass;
  EXPECT_EQ(bidi_class(U'a'), BidiClass::L);
  EXPECT_EQ(bidi_class(U'7'), BidiClass::EN);
  // The hyphen has a class of its own kind, a European separator, and not that of a letter or
  // digit.
  EXPECT_EQ(bidi_class(U'-'), BidiClass::ES);
  EXPECT_EQ(bidi_class(U'\u00E9'), BidiClass::L);
  EXPECT_EQ(bidi_class(U'\u05D0'), BidiClass::R);
  EXPECT_EQ(bidi_class(U'\u0627'), BidiClass::AL);
  // Arabic-Indic digits are AN, while the Extended Arabic-Indic ones in the next line are EN like
  // ASCII digits. This is why the idn-hostname row with U+0660 and U+06F0 counts as mixing two
  // kinds of digits.
  EXPECT_EQ(bidi_class(U'\u0660'), BidiClass::AN);
  EXPECT_EQ(bidi_class(U'\u06F0'), BidiClass::EN);
  EXPECT_EQ(bidi_class(U'\u0300'), BidiClass::NSM);
  EXPECT_EQ(bidi_class(U'\u200D'), BidiClass::BN);
  // The paragraph separator has no class of its own in this enum and falls to the catch-all.
  EXPECT_EQ(bidi_class(U'\u2029'), BidiClass::Other);
  // This code point lies beyond U+FFFF, so it also shows that the lookup is not limited to 16
  // bits.
  EXPECT_EQ(bidi_class(U'\U000E0001'), BidiClass::BN);
}

TEST(Formats, Ipv4) {
  check("ipv4", {
                    {"192.168.0.1", true},
                    {"0.0.0.0", true},
                    {"255.255.255.255", true},
                    {"192.168.01.1", false}, // leading zero
                    {"256.1.1.1", false},
                    {"1.2.3", false},
                    {"1.2.3.4.5", false},
                    {"1.2.3.", false},
                    {".1.2.3", false},
                    {"1..2.3", false},
                    {"1.2.3.4 ", false},
                    {"1.2.3.1000", false},
                    {"0x1.2.3.4", false},
                    {"\xD9\xA1.2.3.4", false},
                    {"", false},
                });
}

// An address has eight groups of one to four hex digits, where a single "::" may stand for the
// missing ones and a dotted IPv4 tail counts as two.
TEST(Formats, Ipv6) {
  // The "::" must replace at least one group: "1:2:3:4:5:6:7::" has seven and passes, while
  // "1:2:3:4:5:6:7::8" has eight already and fails. With a tail, 5 + 2 groups leave room for "::"
  // and 6 + 2 do not. A zone is cut off first, so "%eth0" becomes empty text and fails.
  check("ipv6", {
                    {"::", true},
                    {"::1", true},
                    {"1::", true},
                    {"fe80::1%eth0", true},
                    {"fe80::1%25", true},
                    {"::ffff:192.0.2.1", true},
                    {"::192.0.2.1", true},
                    {"1:2:3:4:5:6:7:8", true},
                    {"1:2:3:4:5:6:7::", true},
                    {"::2:3:4:5:6:7:8", true},
                    {"1:2:3:4:5:6:1.2.3.4", true},
                    {"1:2:3:4:5::1.2.3.4", true},
                    {"ABCD:ef01::", true},
                    {"1::2::3", false},
                    {":::1", false},
                    {"1:2:3:4:5:6:7:8:9", false},
                    {"1:2:3:4:5:6:7", false},
                    {"1:2:3:4:5:6:7:8::", false}, // eight groups and a "::"
                    {"1:2:3:4:5:6:7::8", false},
                    {"12345::1", false},
                    {"%eth0", false},
                    {"1:2:3:4:5:6:7:1.2.3.4", false},
                    {"1:2:3:4:5:6::1.2.3.4", false}, // six groups and "::" before the tail
                    {"::1.2.3", false},
                    {"::256.1.1.1", false},
                    {"1.2.3.4", false},
                    {":1.2.3.4", false},
                    {"1:", false},
                    {":1", false},
                    {"1:2:3:4:5:6:7:8:", false},
                    {"g::1", false},
                    {"", false},
                });
}

// Only the scheme decides: a letter, then letters, digits, "+", "-" or ".", up to the first colon.
// The rest may even be empty, as in "a:".
TEST(Formats, Uri) {
  check("uri", {
                   {"mailto:x", true},
                   {"a:", true},
                   {"http://example.com/a b", true}, // nothing after the ":" is looked at
                   {"urn:isbn:0451450523", true},
                   {"A+b-c.d:x", true},
                   {"//host/x", false},
                   {"1a:x", false},
                   {":x", false},
                   {"a_b:x", false},
                   {"relative/path", false},
                   {"", false},
               });
}

// The order of the questions matters. A leading "/", "?" or "#" accepts at once, then a text
// without a colon is accepted, and only then must the part before the colon be a scheme.
TEST(Formats, UriReference) {
  // "//host/x:y" is settled by its first character, so its colon is never considered. In "rel/x:y"
  // the part before the colon is "rel/x", and a slash cannot stand in a scheme.
  check("uri-reference", {
                             {"", true},
                             {"http://example.com", true},
                             {"/abs/path", true},
                             {"?q=1", true},
                             {"#frag", true},
                             {"relative/path", true}, // no ":" at all
                             {"//host/x:y", true},    // begins with "/"
                             {"1a:x", false},
                             {"a_b:c", false},
                             {"rel/x:y", false}, // before the first ":" is no scheme
                         });
}

// In contrast to "uri", the whole text is checked: host, port, path, query and fragment each have
// their own allowed characters, and those beyond ASCII are taken as UTF-8.
TEST(Formats, Iri) {
  // A percent sign needs two hex digits, so "%41" passes and "%4" fails. A port is digits only, an
  // opening bracket must be closed, and a second "#" or a second at sign in the authority is
  // refused. U+E000 is private use, which the grammar admits after "?" but not after "#".
  check("iri", {
                   {"http://\xC6\x92\xC3\xB8\xC7\xBF.\xC3\x9F\xE0\xA5\xB3\xE2\x80\xBE/"
                    "\xE2\x88\x82\xC3\xA9\xC5\x93",
                    true}, // http://ƒøǿ.ßॳ‾/∂éœ
                   {"http://example.com/", true},
                   {"mailto:user@example.com", true},
                   {"urn:isbn:0451450523", true},
                   {"http://[2001:db8::1]:8080/", true},
                   {"http://[v1.fe80::a+en1]/", true},
                   {"http://user:pw@host:80/p?q=1#f", true},
                   {"http://h/?\xEE\x80\x80", true}, // U+E000 is allowed in a query only
                   {"http://h/#\xEE\x80\x80", false},
                   {"file:///etc/x", true},
                   {"a:", true},
                   {"http://h/%41", true},
                   {"http://h/%4", false},
                   {"http://h/%zz", false},
                   {"http://[2001:db8::1%eth0]/", false}, // no zone in an IP literal
                   {"http://[::1", false},
                   {"http://h:80a/", false},
                   {"http://a b/", false},
                   {"http://h/a b", false},
                   {"http://h/a\\b", false},
                   {"http://h/#a#b", false},
                   {"http://h/<x>", false},
                   {"http://u@v@h/", false},
                   {"//example.com/", false}, // no scheme
                   {"/abs", false},
                   {"1a:x", false},
                   {"http://h/\xC3\x28", false}, // invalid UTF-8
                   {"http://h/\xC2\x80", false}, // U+0080 is no ucschar
                   {"", false},
               });
}

// The text is either a full IRI or a relative reference, and a relative one must not have a colon
// in its first segment, where it would read as a scheme.
TEST(Formats, IriReference) {
  // In "./a:b" and "a/b:c" the colon comes after the first slash and is harmless. "uri-reference"
  // is stricter on this point and refuses "rel/x:y", so the two tables must not be made to agree.
  check("iri-reference", {
                             {"", true},
                             {"http://example.com/", true},
                             {"//example.com/x", true},
                             {"/abs/\xC3\xA9", true},
                             {"rel/path?q#f", true},
                             {"#\xC6\x92rag", true},
                             {"?x", true},
                             {"./a:b", true},
                             {"a:b", true}, // an IRI with scheme "a"
                             {"a/b:c", true},
                             {"1a:b", false}, // first segment holds ":" and is no scheme
                             {"\\\\WINDOWS\\fileshare", false},
                             {"#a#b", false},
                             {"a b", false},
                             {"//[::1/x", false},
                         });
}

// Braces must pair up and cannot nest, and control bytes, including 0x7F, are refused anywhere.
// What stands between the braces is not read, so "{}" passes.
TEST(Formats, UriTemplate) {
  // The row with a NUL gives its length, 3. Built from the plain literal it would end after "a",
  // which is a valid template, and the row would fail.
  check("uri-template", {
                            {"", true},
                            {"{}", true},
                            {"a{b}c{d}", true},
                            {"http://example.com/dictionary/{term:1}/{term}", true},
                            {"http://example.com/dictionary", true},
                            {"{a{b}}", false},
                            {"a}b", false},
                            {"a{b", false},
                            {"a{", false},
                            {"a\tb", false},
                            {std::string("a\0b", 3), false},
                            {"a\x7F", false},
                        });
}

// The form is 36 bytes with hyphens at offsets 8, 13, 18 and 23 and hex digits of either case
// elsewhere. Version and variant are not looked at, as the row of zeros shows.
TEST(Formats, Uuid) {
  // "2eb8aa0-8aa98-..." also has 36 bytes, but its first hyphen is at offset 7, so a check of
  // length and characters alone would let it through.
  check("uuid", {
                    {"2eb8aa08-aa98-11ea-b4aa-73b441d16380", true},
                    {"2EB8AA08-AA98-11EA-B4AA-73B441D16380", true},
                    {"00000000-0000-0000-0000-000000000000", true},
                    {"98d80576-482e-427f-8434-7f86890ab222", true},
                    {"2eb8aa08aa9811eab4aa73b441d16380", false}, // no hyphens
                    {"2eb8aa08-aa98-11ea-b4aa-73b441d1638", false},
                    {"2eb8aa08-aa98-11ea-b4aa-73b441d16380a", false},
                    {"2eb8aa08-aa98-11ea-b4aa_73b441d16380", false},
                    {"2eb8aa0-8aa98-11ea-b4aa-73b441d16380", false},
                    {"{2eb8aa08-aa98-11ea-b4aa-73b441d1638}", false},
                    {"2eb8aa08-aa98-11ea-b4aa-73b441d1638g", false},
                    {"", false},
                });
}

// A pattern is valid if either engine compiles it, so a row is false only when both refuse it or
// when the text is turned away beforehand.
TEST(Formats, Regex) {
  // The length limit is 1024 bytes, inclusive. The two long rows are plain letters that would
  // compile at either length, so only the limit can tell them apart.
  check("regex", {
                     {"^[a-z]+$", true},
                     {"(?<name>a)", true}, // named groups are rewritten
                     {"\\u0041", true},
                     {"([abc])+\\s+$", true},
                     {"", true},
                     {"^(abc]", false},
                     // what RE2 refuses and the backtracking engine compiles
                     {"(?=a)b", true},    // lookahead
                     {"(a)\\1", true},    // backreference
                     {"(?<!a)b", true},   // lookbehind
                     {"a{1001}", true},   // repeat count over RE2's 1000
                     {"(?<!a+)b", false}, // a lookbehind of varying length: neither
                     {std::string(1024, 'a'), true},
                     {std::string(1025, 'a'), false}, // rejected without compiling
                     {"\xC3\x28", false},             // invalid UTF-8
                 });
}

// A pointer is empty or begins with "/", and each "~" must be followed by 0 or 1. Empty tokens are
// allowed, as in "/" and "/foo//bar", but the fragment form with a leading "#" is not.
TEST(Formats, JsonPointer) {
  check("json-pointer", {
                            {"", true},
                            {"/", true},
                            {"/foo/bar~0/baz~1/%a", true},
                            {"/foo//bar", true},
                            {"/~0~1", true},
                            {"foo", false},
                            {"/foo/~", false},
                            {"/foo/~2", false},
                            {"#", false},
                            {"#/foo", false},
                        });
}

// Digits come first, followed by nothing, by a single "#" that ends the text, or by a JSON
// pointer.
TEST(Formats, RelativeJsonPointer) {
  // After the 1, "1a" and "1~" leave text that does not begin with "/", and "1#/a" goes on after
  // its "#". In "0/" the rest is "/", a valid pointer with one empty token.
  check("relative-json-pointer", {
                                     {"0", true},
                                     {"1/a", true},
                                     {"2#", true},
                                     {"01", true}, // leading zeros allowed
                                     {"0/", true},
                                     {"120/foo/bar", true},
                                     {"#", false},
                                     {"-1", false},
                                     {"1~", false},
                                     {"1##", false},
                                     {"1#/a", false},
                                     {"/foo", false},
                                     {"", false},
                                     {"1a", false},
                                 });
}

// Names are compared byte for byte, and an unknown name accepts any text, so a schema with a
// format we do not know does not fail its values.
TEST(Formats, LookupIsExactAndUnknownNamesAcceptEverything) {
  EXPECT_EQ(find_format("Email"), nullptr);
  EXPECT_EQ(find_format("color"), nullptr);
  // Names are not trimmed either: one trailing space makes this an unknown format.
  EXPECT_EQ(find_format("email "), nullptr);
  EXPECT_EQ(find_format(""), nullptr);
  EXPECT_TRUE(format_accepts("color", "not a color at all"));
  EXPECT_TRUE(format_accepts("Email", "no at sign"));
  // The same text passes under "Email" one line above, so it is the lookup and not the text that
  // makes the difference.
  EXPECT_FALSE(format_accepts("email", "no at sign"));
  // A format dropped from the lookup would raise no error in use, since its values would simply
  // all be accepted. A new format needs its name added here as well as a table above.
  for (const char* name :
       {"date", "time", "date-time", "duration", "email", "idn-email", "hostname", "idn-hostname",
        "ipv4", "ipv6", "uri", "uri-reference", "iri", "iri-reference", "uri-template", "uuid",
        "regex", "json-pointer", "relative-json-pointer"}) {
    EXPECT_NE(find_format(name), nullptr) << name;
  }
}

} // namespace
