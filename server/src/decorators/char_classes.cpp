#include "decorators/char_classes.hpp"

#include <unictype.h>

namespace decorators::detail {

// ASCII, by far the most common case, never reaches the tables.
bool is_alphabetic(char32_t c) {
  if (c < 0x80)
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return uc_is_property_alphabetic(static_cast<ucs4_t>(c));
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80)
    return is_alphabetic(c) || (c >= '0' && c <= '9');
  return is_alphabetic(c) || uc_is_general_category(static_cast<ucs4_t>(c), UC_CATEGORY_N);
}

bool is_white_space(char32_t c) {
  if (c < 0x80)
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return uc_is_property_white_space(static_cast<ucs4_t>(c));
}

} // namespace decorators::detail
