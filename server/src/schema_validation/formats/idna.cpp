#include "schema_validation/formats/idna.hpp"

#include <optional>
#include <string>

#include "schema_validation/formats/bidi.hpp"
#include "url/idna.hpp"
#include "url/punycode.hpp"
#include "yaml_parser/utf8.hpp"

namespace schema_validation::formats {
namespace {

bool is_std3_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool is_valid_ascii_label(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
    return false;
  }
  // "--" in the third and fourth position is reserved for encoded labels; the URL layer has
  // already checked that an "xn--" label decodes and round-trips.
  if (label.size() >= 4 && label[2] == '-' && label[3] == '-' && !label.starts_with("xn--")) {
    return false;
  }
  for (char c : label) {
    if (!is_std3_byte(c)) {
      return false;
    }
  }
  return true;
}

// Calls `f(unicode_label)` for each label of a checked ASCII domain (no root label), "xn--"
// labels decoded; stops and returns false as soon as `f` does.
template <class F> bool for_each_unicode_label(std::string_view ascii, F f) {
  std::size_t start = 0;
  while (true) {
    std::size_t dot = ascii.find('.', start);
    if (dot == std::string_view::npos) {
      dot = ascii.size();
    }
    const std::string_view label = ascii.substr(start, dot - start);
    if (label.starts_with("xn--")) {
      const std::optional<std::string> decoded = url::detail::punycode_decode(label.substr(4));
      if (!decoded || !f(std::string_view(*decoded))) {
        return false;
      }
    } else if (!f(label)) {
      return false;
    }
    if (dot == ascii.size()) {
      return true;
    }
    start = dot + 1;
  }
}

// UTS 46's bidi check: once any label holds right-to-left text, every label must satisfy the
// bidi rule, ASCII labels included.
bool passes_bidi_check(std::string_view ascii) {
  if (ascii.find("xn--") == std::string_view::npos) {
    return true; // all ASCII letters, digits and hyphens: no right-to-left text
  }
  bool bidi_domain = false;
  for_each_unicode_label(ascii, [&](std::string_view label) {
    bidi_domain = is_rtl_label(label);
    return !bidi_domain;
  });
  return !bidi_domain || for_each_unicode_label(ascii, satisfies_bidi_rule);
}

} // namespace

bool strict_domain_to_ascii(std::string_view domain) {
  // libidn2 needs valid UTF-8; the URL layer assumes it too.
  if (domain.empty() || !yaml_parser::utf8::is_valid(domain)) {
    return false;
  }
  const auto ascii = url::detail::domain_to_ascii(domain);
  if (!ascii) {
    return false;
  }
  std::string_view rest = *ascii;
  if (!rest.empty() && rest.back() == '.') {
    rest.remove_suffix(1);
  }
  if (rest.empty() || rest.size() > 253) {
    return false;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t dot = rest.find('.', start);
    if (dot == std::string_view::npos) {
      dot = rest.size();
    }
    if (!is_valid_ascii_label(rest.substr(start, dot - start))) {
      return false;
    }
    if (dot == rest.size()) {
      return passes_bidi_check(rest);
    }
    start = dot + 1;
  }
}

} // namespace schema_validation::formats
