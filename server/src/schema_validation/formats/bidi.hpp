// The bidirectional-text rule for domain labels (RFC 5893, section 2), which UTS 46 applies to
// every label of a domain that holds right-to-left text. libidn2 sees one label at a time, so a
// digit-first ASCII label beside a Hebrew one, or mixed Arabic and European digits, pass it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace schema_validation::formats {

enum class BidiClass : std::uint8_t { L, R, AL, AN, EN, ES, CS, ET, ON, BN, NSM, Other };

/// The Bidi_Class of a code point (Other for B, S, WS and the explicit formatting controls).
BidiClass bidi_class(char32_t c);

/// True when the UTF-8 label holds a character of class R, AL or AN, which makes its whole
/// domain subject to the bidi rule.
bool is_rtl_label(std::string_view label);

/// True when the UTF-8 label satisfies the six conditions of the bidi rule. An ill-formed label
/// fails. O(length of the label).
bool satisfies_bidi_rule(std::string_view label);

namespace detail {
// Generated from Unicode 14.0.0 (gen_bidi_table.py). Kept rather than libunistring's
// uc_bidi_category: the two agree on every assigned code point, but the library gives 4,829
// unassigned ones the derived defaults (R, AL, ...) where this table says L.
struct BidiRange {
  char32_t first;
  char32_t last;
  BidiClass cls;
};
extern const BidiRange kBidiRanges[];
extern const std::size_t kBidiRangeCount;
} // namespace detail

} // namespace schema_validation::formats
