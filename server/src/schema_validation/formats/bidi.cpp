#include "schema_validation/formats/bidi.hpp"

#include <algorithm>

#include "yaml_parser/utf8.hpp"

namespace schema_validation::formats {
namespace {

BidiClass ascii_bidi_class(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    return BidiClass::L;
  }
  if (c >= '0' && c <= '9') {
    return BidiClass::EN;
  }
  switch (c) {
  case '+':
  case '-':
    return BidiClass::ES;
  case ',':
  case '.':
  case '/':
  case ':':
    return BidiClass::CS;
  case '#':
  case '$':
  case '%':
    return BidiClass::ET;
  case '\t':
  case 0x0B:
  case 0x1F:
    return BidiClass::Other; // S
  case '\n':
  case '\r':
  case 0x1C:
  case 0x1D:
  case 0x1E:
    return BidiClass::Other; // B
  case ' ':
  case 0x0C:
    return BidiClass::Other; // WS
  default:
    return c < 0x20 || c == 0x7F ? BidiClass::BN : BidiClass::ON;
  }
}

// Calls `f(BidiClass)` for each character; false when the label is not well-formed UTF-8.
template <class F> bool for_each_class(std::string_view label, F f) {
  for (std::size_t i = 0; i < label.size();) {
    const auto [c, n] = yaml_parser::utf8::decode_well_formed(label, i);
    if (n == 0) {
      return false;
    }
    f(bidi_class(c));
    i += n;
  }
  return true;
}

} // namespace

BidiClass bidi_class(char32_t c) {
  if (c < 0x80) {
    return ascii_bidi_class(c);
  }
  const detail::BidiRange* begin = detail::kBidiRanges;
  const detail::BidiRange* end = begin + detail::kBidiRangeCount;
  const auto* it = std::upper_bound(
      begin, end, c, [](char32_t value, const detail::BidiRange& r) { return value < r.first; });
  if (it == begin) {
    return BidiClass::L;
  }
  --it;
  return c <= it->last ? it->cls : BidiClass::L;
}

bool is_rtl_label(std::string_view label) {
  bool rtl = false;
  for_each_class(label, [&](BidiClass b) {
    rtl = rtl || b == BidiClass::R || b == BidiClass::AL || b == BidiClass::AN;
  });
  return rtl;
}

bool satisfies_bidi_rule(std::string_view label) {
  using B = BidiClass;
  bool first = true, rtl = false, ok = true, has_en = false, has_an = false;
  B last_non_nsm = B::Other;
  const bool well_formed = for_each_class(label, [&](B b) {
    if (first) {
      // 1. The first character is L, R or AL; it decides the label's direction.
      first = false;
      if (b != B::L && b != B::R && b != B::AL) {
        ok = false;
      }
      rtl = b == B::R || b == B::AL;
    } else if (rtl) {
      // 2. What a right-to-left label may hold.
      ok = ok && (b == B::R || b == B::AL || b == B::AN || b == B::EN || b == B::ES || b == B::CS ||
                  b == B::ET || b == B::ON || b == B::BN || b == B::NSM);
    } else {
      // 5. What a left-to-right label may hold.
      ok = ok && (b == B::L || b == B::EN || b == B::ES || b == B::CS || b == B::ET || b == B::ON ||
                  b == B::BN || b == B::NSM);
    }
    has_en = has_en || b == B::EN;
    has_an = has_an || b == B::AN;
    if (b != B::NSM) {
      last_non_nsm = b;
    }
  });
  if (!well_formed || first || !ok) {
    return false;
  }
  if (rtl) {
    // 3. It ends in R, AL, EN or AN (then NSMs); 4. never both kinds of digits.
    return (last_non_nsm == B::R || last_non_nsm == B::AL || last_non_nsm == B::EN ||
            last_non_nsm == B::AN) &&
           !(has_en && has_an);
  }
  // 6. A left-to-right label ends in L or EN (then NSMs).
  return last_non_nsm == B::L || last_non_nsm == B::EN;
}

} // namespace schema_validation::formats
