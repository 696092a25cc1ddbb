#include "url/idna.hpp"

#include <idn2.h>

#include <memory>

#include "url/errors.hpp"
#include "url/punycode.hpp"
#include "yaml_parser/ascii.hpp"

namespace url::detail {

using yaml_parser::unexpected;
namespace {

struct Idn2Free {
  void operator()(char* p) const { idn2_free(p); }
};

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// libidn2's UTS 46 processing, non-transitional. `text` holds no NUL.
std::optional<std::string> idn2_to_ascii(const std::string& text) {
  char* raw = nullptr;
  const int rc = idn2_to_ascii_8z(text.c_str(), &raw, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  std::unique_ptr<char, Idn2Free> out(raw);
  if (rc != IDN2_OK || out == nullptr) {
    return std::nullopt;
  }
  std::string result(out.get());
  yaml_parser::ascii::lower_in_place(result);
  return result;
}

// An "xn--" label is valid only when its Punycode decodes to a non-ASCII label that UTS 46 would
// itself have encoded to exactly this label: that one round trip covers mapped and disallowed
// code points, NFC, joiners and bidi, which libidn2 does not check on ASCII input.
bool valid_a_label(std::string_view label) {
  // libidn2 encodes no label longer than 63 bytes, so a longer one cannot pass the round trip;
  // refusing it first also keeps the quadratic Punycode decoding away from huge input.
  if (label.size() > 63) {
    return false;
  }
  const auto decoded = punycode_decode(label.substr(4));
  if (!decoded || decoded->empty() || is_ascii(*decoded) ||
      decoded->find('\0') != std::string::npos) {
    return false;
  }
  const auto again = idn2_to_ascii(*decoded);
  return again && *again == label;
}

bool starts_with_xn(std::string_view label) {
  return label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

// The label separators UTS 46 maps to ".": U+3002, U+FF0E and U+FF61, as UTF-8. Returns the
// byte length of the separator at `s[i]`, or 0.
std::size_t separator_length(std::string_view s, std::size_t i) {
  if (s[i] == '.') {
    return 1;
  }
  const std::string_view rest = s.substr(i, 3);
  if (rest == "\xE3\x80\x82" || rest == "\xEF\xBC\x8E" || rest == "\xEF\xBD\xA1") {
    return 3;
  }
  return 0;
}

} // namespace

bool is_forbidden_host_code_point(unsigned char c) {
  static constexpr std::string_view kForbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

Result<std::string> domain_to_ascii(std::string_view domain) {
  if (domain.find('\0') != std::string_view::npos) {
    return unexpected(Error{errors::forbidden_host_code_point});
  }
  std::string ascii;
  if (is_ascii(domain)) {
    // UTS 46 leaves ASCII as it is apart from lower-casing; only "xn--" labels need more.
    ascii.assign(domain);
    yaml_parser::ascii::lower_in_place(ascii);
  } else {
    // Label by label, so that ASCII labels never reach libidn2: its IDNA2008 hyphen rules
    // ("-a", "ab--c") would refuse a whole domain that URLs accept.
    ascii.reserve(domain.size() + 16);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= domain.size();) {
      const std::size_t sep = i < domain.size() ? separator_length(domain, i) : 1;
      if (sep == 0) {
        ++i;
        continue;
      }
      const std::string_view label = domain.substr(start, i - start);
      if (is_ascii(label)) {
        for (char c : label) {
          ascii += yaml_parser::ascii::to_lower(c);
        }
      } else {
        auto mapped = idn2_to_ascii(std::string(label));
        if (!mapped) {
          return unexpected(Error{errors::invalid_domain});
        }
        ascii += *mapped;
      }
      if (i < domain.size()) {
        ascii += '.';
      }
      i += sep;
      start = i;
    }
  }
  std::size_t start = 0;
  while (start <= ascii.size()) {
    std::size_t dot = ascii.find('.', start);
    if (dot == std::string::npos) {
      dot = ascii.size();
    }
    const std::string_view label = std::string_view(ascii).substr(start, dot - start);
    if (starts_with_xn(label) && !valid_a_label(label)) {
      return unexpected(Error{errors::invalid_domain});
    }
    start = dot + 1;
  }
  if (ascii.empty()) {
    return unexpected(Error{errors::invalid_domain});
  }
  for (char c : ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return unexpected(Error{errors::forbidden_host_code_point});
    }
  }
  return ascii;
}

} // namespace url::detail
