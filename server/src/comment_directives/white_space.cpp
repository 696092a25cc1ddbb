#include "comment_directives/white_space.hpp"

#include <array>

namespace comment_directives {
namespace {

// The UTF-8 forms of the White_Space characters above U+007F. Each begins with a lead byte, so a
// match at either end of the text is always a whole character, never the tail of another one.
constexpr std::array<std::string_view, 17> wide_spaces{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF"};
constexpr std::string_view medium_math_space = "\xE2\x81\x9F";
constexpr std::string_view ideographic_space = "\xE3\x80\x80";

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length in bytes of the space character at the start (front) or end (back) of `text`, 0 if none.
std::size_t space_length(std::string_view text, bool front) {
  if (text.empty()) {
    return 0;
  }
  const char edge = front ? text.front() : text.back();
  if (is_ascii_space(edge)) {
    return 1;
  }
  // Most lines start and end with an ASCII character: no need to try the table then.
  if (static_cast<unsigned char>(edge) < 0x80) {
    return 0;
  }
  auto matches = [&](std::string_view space) {
    return front ? text.starts_with(space) : text.ends_with(space);
  };
  for (std::string_view space : wide_spaces) {
    if (matches(space)) {
      return space.size();
    }
  }
  if (matches(medium_math_space) || matches(ideographic_space)) {
    return 3;
  }
  return 0;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = space_length(text, true)) {
    text.remove_prefix(n);
  }
  while (std::size_t n = space_length(text, false)) {
    text.remove_suffix(n);
  }
  return text;
}

} // namespace comment_directives
