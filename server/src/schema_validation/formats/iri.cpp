// "iri" and "iri-reference": the RFC 3987 grammar, read left to right in one pass per component.
// Components are found by their delimiters first ("#", then "?", then "//" authority), and each
// is then checked character by character against the set of characters it may hold.
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/formats/ip_literal.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

namespace schema_validation::formats {
namespace {

constexpr std::string_view kUnreservedPunct = "-._~";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

using yaml_parser::ascii::is_alpha;
using yaml_parser::ascii::is_digit;
using yaml_parser::ascii::is_hex;

bool is_ucschar(char32_t c) {
  if (c < 0x10000) {
    return (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFEF);
  }
  // Planes 1 to 14, each without its last two code points; plane 14 starts at U+E1000.
  if ((c & 0xFFFF) > 0xFFFD || c > 0xEFFFD) {
    return false;
  }
  return c < 0xE0000 || c >= 0xE1000;
}

bool is_iprivate(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
         (c >= 0x100000 && c <= 0x10FFFD);
}

// Which characters a component may hold beyond iunreserved, pct-encoded and sub-delims.
struct CharSet {
  std::string_view extra_ascii; // for example ":@/?" for a query
  bool iprivate = false;        // only the query allows private-use characters
};

// True when all of `s` is made of iunreserved characters, "%" HEXDIG HEXDIG, sub-delims and the
// extras of `set`. `s` is valid UTF-8 (checked once for the whole text).
bool all_allowed(std::string_view s, const CharSet& set) {
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const auto [cp, n] = yaml_parser::utf8::decode_well_formed(s, i);
      if (n == 0 || !(is_ucschar(cp) || (set.iprivate && is_iprivate(cp)))) {
        return false;
      }
      i += n;
      continue;
    }
    if (c == '%') {
      if (i + 2 >= s.size() || !is_hex(s[i + 1]) || !is_hex(s[i + 2])) {
        return false;
      }
      i += 3;
      continue;
    }
    if (!is_alpha(c) && !is_digit(c) && kUnreservedPunct.find(c) == std::string_view::npos &&
        kSubDelims.find(c) == std::string_view::npos &&
        set.extra_ascii.find(c) == std::string_view::npos) {
      return false;
    }
    ++i;
  }
  return true;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" ), ASCII only.
bool is_ipv_future(std::string_view s) {
  if (s.size() < 4 || (s[0] != 'v' && s[0] != 'V')) {
    return false;
  }
  std::size_t i = 1;
  while (i < s.size() && is_hex(s[i])) {
    ++i;
  }
  if (i == 1 || i >= s.size() - 1 || s[i] != '.') {
    return false;
  }
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (!is_alpha(c) && !is_digit(c) && kUnreservedPunct.find(c) == std::string_view::npos &&
        kSubDelims.find(c) == std::string_view::npos && c != ':') {
      return false;
    }
  }
  return true;
}

// [ iuserinfo "@" ] ihost [ ":" port ]
bool is_valid_authority(std::string_view s) {
  const std::size_t at = s.find('@');
  if (at != std::string_view::npos) {
    if (!all_allowed(s.substr(0, at), CharSet{":", false})) {
      return false;
    }
    s.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!s.empty() && s[0] == '[') {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) {
      return false;
    }
    const std::string_view literal = s.substr(1, close - 1);
    if (!is_valid_ipv6_address(literal) && !is_ipv_future(literal)) {
      return false;
    }
    const std::string_view after = s.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        return false;
      }
      port = after.substr(1);
    }
  } else {
    const std::size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
      port = s.substr(colon + 1);
      s = s.substr(0, colon);
    }
    if (!all_allowed(s, CharSet{"", false})) {
      return false;
    }
  }
  for (char c : port) {
    if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

// Everything after the scheme's ":" (or the whole relative reference): hierarchical part or
// relative part, then the optional query and fragment.
bool is_valid_tail(std::string_view s, bool relative) {
  const std::size_t hash = s.find('#');
  if (hash != std::string_view::npos) {
    if (!all_allowed(s.substr(hash + 1), CharSet{":@/?", false})) {
      return false;
    }
    s = s.substr(0, hash);
  }
  const std::size_t question = s.find('?');
  if (question != std::string_view::npos) {
    if (!all_allowed(s.substr(question + 1), CharSet{":@/?", true})) {
      return false;
    }
    s = s.substr(0, question);
  }
  std::string_view path = s;
  if (s.starts_with("//")) {
    const std::size_t slash = s.find('/', 2);
    const std::string_view authority =
        s.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
    if (!is_valid_authority(authority)) {
      return false;
    }
    path = slash == std::string_view::npos ? std::string_view{} : s.substr(slash);
  } else if (relative && !s.starts_with("/")) {
    // A relative path's first segment must not hold ":", or it would read as a scheme.
    const std::size_t slash = s.find('/');
    if (s.substr(0, slash).find(':') != std::string_view::npos) {
      return false;
    }
  }
  return all_allowed(path, CharSet{":@/", false});
}

// The length of a valid scheme followed by ":" at the start of `s`, or 0.
std::size_t scheme_length(std::string_view s) {
  if (s.empty() || !is_alpha(s[0])) {
    return 0;
  }
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ':') {
      return i;
    }
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
      return 0;
    }
  }
  return 0;
}

} // namespace

bool is_valid_iri(std::string_view text) {
  const std::size_t scheme = scheme_length(text);
  return scheme != 0 && yaml_parser::utf8::is_valid(text) &&
         is_valid_tail(text.substr(scheme + 1), false);
}

bool is_valid_iri_reference(std::string_view text) {
  if (!yaml_parser::utf8::is_valid(text)) {
    return false;
  }
  const std::size_t scheme = scheme_length(text);
  if (scheme != 0) {
    return is_valid_tail(text.substr(scheme + 1), false);
  }
  return is_valid_tail(text, true);
}

} // namespace schema_validation::formats
