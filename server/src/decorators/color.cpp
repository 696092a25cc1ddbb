// Finding colors in scalar values and writing a color three ways.
//
// Numbers of the functional forms must be finite: "nan", "inf" and values beyond the float range
// give no color, and an hsl() whose arithmetic leaves the float range gives none either, so a
// color handed to the editor never holds NaN or an infinity. Presentations accept any floats from
// the editor: non-finite components are replaced before any arithmetic, and every conversion to
// an integer saturates.
#include "decorators/color.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "decorators/char_classes.hpp"
#include "decorators/source_place.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

namespace decorators::color {

namespace {

using yaml_parser::Node;
namespace utf8 = yaml_parser::utf8;
using yaml_parser::ascii::hex_digit_value;

/// Single-precision machine epsilon, 2^-23.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

float byte_fraction(int byte) { return static_cast<float>(byte) / 255.0f; }

/// The character ending just before byte `i` (> 0) of `text`.
char32_t char_before(std::string_view text, std::size_t i) {
  std::size_t start = i - 1;
  while (start > 0 && i - start < 4 && utf8::is_continuation(text[start]))
    --start;
  return utf8::decode(text, start).code_point;
}

bool ends_word(std::string_view text, std::size_t i) {
  if (i >= text.size())
    return true;
  const char32_t c = utf8::decode(text, i).code_point;
  return c != '_' && !detail::is_alphanumeric(c);
}

/// `text` without Unicode whitespace at either end.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto d = utf8::decode(text, begin);
    if (!detail::is_white_space(d.code_point))
      break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && utf8::is_continuation(text[start]))
      --start;
    if (!detail::is_white_space(utf8::decode(text, start).code_point))
      break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The characters a part list of a functional color may hold besides whitespace: digits, signs,
/// point, exponent, "%", "," and the letters of the words inf, infinity and nan in any case.
bool number_character(char c) {
  switch (yaml_parser::ascii::to_lower(c)) {
  case '+':
  case '-':
  case '.':
  case 'e':
  case '%':
  case ',':
  case 'i':
  case 'n':
  case 'f':
  case 't':
  case 'y':
  case 'a':
    return true;
  default:
    return is_digit(c);
  }
}

/// A decimal number: optional sign, digits with an optional fraction (at least one digit in
/// all), optional exponent. The words inf, infinity and nan are numbers too, but not finite
/// ones, so like values beyond the float range they give none here.
std::optional<float> parse_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i]))
    ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i]))
      ++i, ++digits;
  }
  if (digits == 0)
    return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i]))
      ++i, ++exponent_digits;
    if (exponent_digits == 0)
      return std::nullopt;
  }
  if (i != text.size())
    return std::nullopt;
  // from_chars takes no "+"; the sign is put back afterwards.
  const bool negative = text[0] == '-';
  const char* first = text.data() + mantissa;
  const char* last = text.data() + text.size();
  float value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // Too small for a float gives zero (or a subnormal); too large gives no number.
    double wide = 0;
    auto [wide_end, wide_error] = std::from_chars(first, last, wide);
    if (wide_error != std::errc() || wide_end != last)
      return std::nullopt;
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
      return std::nullopt;
    value = static_cast<float>(wide);
  } else if (error != std::errc() || end != last) {
    return std::nullopt;
  }
  if (!std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}

/// `text` with one trailing "%" removed and trimmed again; none without the "%".
std::optional<std::string_view> strip_percent(std::string_view text) {
  if (!text.ends_with('%'))
    return std::nullopt;
  return trim(text.substr(0, text.size() - 1));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// A red, green or blue part of rgb(): "N%" is N / 100, "N" is N / 255; clamped.
std::optional<float> rgb_channel(std::string_view part) {
  if (auto stripped = strip_percent(part)) {
    auto n = parse_number(*stripped);
    return n ? std::optional(clamp01(*n / 100.0f)) : std::nullopt;
  }
  auto n = parse_number(part);
  return n ? std::optional(clamp01(*n / 255.0f)) : std::nullopt;
}

/// An alpha part: "N%" is N / 100, "N" is N; clamped.
std::optional<float> alpha_channel(std::string_view part) {
  if (auto stripped = strip_percent(part)) {
    auto n = parse_number(*stripped);
    return n ? std::optional(clamp01(*n / 100.0f)) : std::nullopt;
  }
  auto n = parse_number(part);
  return n ? std::optional(clamp01(*n)) : std::nullopt;
}

/// HSL to RGB; h in turns, s and l as fractions, none clamped or wrapped.
Color hsl_to_rgb(float h, float s, float l, float alpha) {
  if (std::fabs(s) < kEpsilon)
    return Color{l, l, l, alpha};
  const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float p = 2.0f * l - q;
  auto f = [&](float t) {
    if (t < 0.0f)
      t += 1.0f;
    if (t > 1.0f)
      t -= 1.0f;
    if (t < 1.0f / 6.0f)
      return p + (q - p) * 6.0f * t;
    if (t < 1.0f / 2.0f)
      return q;
    if (t < 2.0f / 3.0f)
      return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
  };
  return Color{f(h + 1.0f / 3.0f), f(h), f(h - 1.0f / 3.0f), alpha};
}

bool is_finite(const Color& c) {
  return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
         std::isfinite(c.alpha);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size())
    return false;
  for (std::size_t k = 0; k < lower_prefix.size(); ++k)
    if (yaml_parser::ascii::to_lower(text[k]) != lower_prefix[k])
      return false;
  return true;
}

/// `text` split at every ",", each part trimmed; none unless there are exactly `count` parts.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> split_parts(std::string_view text) {
  std::array<std::string_view, N> parts;
  std::size_t n = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (n == N)
      return std::nullopt;
    parts[n++] = trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  if (n != N)
    return std::nullopt;
  return parts;
}

std::optional<Color> rgb_color(std::string_view inner, bool with_alpha) {
  std::optional<float> r, g, b, a = 1.0f;
  if (with_alpha) {
    auto parts = split_parts<4>(inner);
    if (!parts)
      return std::nullopt;
    r = rgb_channel((*parts)[0]), g = rgb_channel((*parts)[1]), b = rgb_channel((*parts)[2]);
    a = alpha_channel((*parts)[3]);
  } else {
    auto parts = split_parts<3>(inner);
    if (!parts)
      return std::nullopt;
    r = rgb_channel((*parts)[0]), g = rgb_channel((*parts)[1]), b = rgb_channel((*parts)[2]);
  }
  if (!r || !g || !b || !a)
    return std::nullopt;
  return Color{*r, *g, *b, *a};
}

std::optional<Color> hsl_color(std::string_view inner, bool with_alpha) {
  std::array<std::string_view, 4> parts;
  if (with_alpha) {
    auto split = split_parts<4>(inner);
    if (!split)
      return std::nullopt;
    parts = *split;
  } else {
    auto split = split_parts<3>(inner);
    if (!split)
      return std::nullopt;
    std::copy(split->begin(), split->end(), parts.begin());
  }
  const auto hue = parse_number(parts[0]);
  const auto s_text = strip_percent(parts[1]);
  const auto l_text = strip_percent(parts[2]);
  if (!hue || !s_text || !l_text)
    return std::nullopt;
  const auto s = parse_number(*s_text);
  const auto l = parse_number(*l_text);
  std::optional<float> alpha = 1.0f;
  if (with_alpha)
    alpha = alpha_channel(parts[3]);
  if (!s || !l || !alpha)
    return std::nullopt;
  const Color color = hsl_to_rgb(*hue / 360.0f, *s / 100.0f, *l / 100.0f, *alpha);
  if (!is_finite(color))
    return std::nullopt;
  return color;
}

// --- Presentations ------------------------------------------------------------------------

/// A float as an unsigned integer the way a saturating cast does: NaN and negatives give 0,
/// values past the range its maximum.
std::uint32_t saturating_u32(float v) {
  if (!(v > 0.0f))
    return 0;
  if (v >= 4294967296.0f)
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

/// Non-finite components from the editor: NaN reads as 0, an infinity as the nearer end of 0..1.
float finite_or_edge(float v) {
  if (std::isnan(v))
    return 0.0f;
  if (std::isinf(v))
    return v > 0 ? 1.0f : 0.0f;
  return v;
}

std::uint8_t channel_byte(float v) {
  if (v > 1.0f)
    return 255;
  const float scaled = std::round(std::max(v, 0.0f) * 255.0f);
  return static_cast<std::uint8_t>(std::min(saturating_u32(scaled), 255u));
}

void append_hex_byte(std::string& out, std::uint8_t byte) {
  yaml_parser::ascii::append_hex(out, byte, 2);
}

/// Two decimals; an exact tie goes to the even digit.
std::string two_decimals(float v) {
  std::array<char, 64> buffer{};
  auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, 2);
  if (error != std::errc())
    return "0.00"; // a finite float always fits; kept for the compiler's peace of mind
  return std::string(buffer.data(), end);
}

} // namespace

std::optional<Found> hex_color_at(std::string_view line, std::size_t i) {
  if (i >= line.size() || line[i] != '#')
    return std::nullopt;
  std::size_t run = 0;
  while (i + 1 + run < line.size() && hex_digit_value(line[i + 1 + run]) >= 0)
    ++run;
  if (run != 3 && run != 6 && run != 8)
    return std::nullopt;
  const std::size_t after = i + 1 + run;
  if (after < line.size() && detail::is_alphabetic(utf8::decode(line, after).code_point))
    return std::nullopt;
  const std::string_view digits = line.substr(i + 1, run);
  auto pair = [&](std::size_t k) {
    return hex_digit_value(digits[k]) * 16 + hex_digit_value(digits[k + 1]);
  };
  Color color;
  if (run == 3) {
    color = Color{byte_fraction(hex_digit_value(digits[0]) * 17),
                  byte_fraction(hex_digit_value(digits[1]) * 17),
                  byte_fraction(hex_digit_value(digits[2]) * 17), 1.0f};
  } else {
    color = Color{byte_fraction(pair(0)), byte_fraction(pair(2)), byte_fraction(pair(4)),
                  run == 8 ? byte_fraction(pair(6)) : 1.0f};
  }
  return Found{color, run + 1};
}

std::optional<Found> functional_color_at(std::string_view line, std::size_t i) {
  if (i >= line.size())
    return std::nullopt;
  const std::string_view rest = line.substr(i);
  struct Form {
    std::string_view prefix;
    bool hsl;
    bool alpha;
  };
  static constexpr Form kForms[] = {
      {"rgba(", false, true}, {"rgb(", false, false}, {"hsla(", true, true}, {"hsl(", true, false}};
  const Form* form = nullptr;
  for (const auto& f : kForms)
    if (starts_with_ignoring_case(rest, f.prefix)) {
      form = &f;
      break;
    }
  if (form == nullptr)
    return std::nullopt;
  // The first ")" after the opening parenthesis closes the form. Every character of a form
  // that gives a color is one of `number_character` or whitespace, so the search stops at the
  // first other one: that keeps a line full of "rgb(" linear instead of quadratic.
  std::size_t close = form->prefix.size();
  while (true) {
    if (close >= rest.size())
      return std::nullopt;
    if (rest[close] == ')')
      break;
    const auto d = utf8::decode(rest, close);
    if (!(d.code_point < 0x80
              ? number_character(rest[close]) || detail::is_white_space(d.code_point)
              : detail::is_white_space(d.code_point)))
      return std::nullopt;
    close += d.length;
  }
  const std::string_view inner = rest.substr(form->prefix.size(), close - form->prefix.size());
  const auto color = form->hsl ? hsl_color(inner, form->alpha) : rgb_color(inner, form->alpha);
  if (!color)
    return std::nullopt;
  return Found{*color, close + 1};
}

std::optional<Found> named_color_at(std::string_view line, std::size_t i) {
  if (i >= line.size() || !yaml_parser::ascii::is_alpha(line[i]))
    return std::nullopt;
  if (i > 0) {
    const char32_t before = char_before(line, i);
    if (before == '_' || detail::is_alphanumeric(before))
      return std::nullopt;
  }
  std::size_t end = i;
  while (end < line.size() && yaml_parser::ascii::is_alpha(line[end]))
    ++end;
  if (!ends_word(line, end))
    return std::nullopt;
  constexpr std::size_t kLongestName = 20; // lightgoldenrodyellow
  if (end - i > kLongestName)
    return std::nullopt;
  std::array<char, kLongestName> lower{};
  for (std::size_t k = i; k < end; ++k)
    lower[k - i] = yaml_parser::ascii::to_lower(line[k]);
  const NamedColor* row = find_named_color(std::string_view(lower.data(), end - i));
  if (row == nullptr)
    return std::nullopt;
  return Found{
      Color{byte_fraction(row->red), byte_fraction(row->green), byte_fraction(row->blue), 1.0f},
      end - i};
}

std::vector<std::pair<std::size_t, Found>> find_colors(std::string_view line) {
  std::vector<std::pair<std::size_t, Found>> out;
  std::size_t i = 0;
  while (i < line.size()) {
    std::optional<Found> found = hex_color_at(line, i);
    if (!found)
      found = functional_color_at(line, i);
    if (found) {
      out.emplace_back(i, *found);
      i += found->length;
    } else {
      i += utf8::decode(line, i).length;
    }
  }
  return out;
}

std::optional<std::pair<std::size_t, Found>> named_color_of(std::string_view value) {
  const std::string_view name = trim(value);
  if (name.empty())
    return std::nullopt;
  const std::size_t offset = static_cast<std::size_t>(name.data() - value.data());
  auto found = named_color_at(value, offset);
  if (!found || found->length != name.size())
    return std::nullopt;
  return std::pair{offset, *found};
}

void walk_node_value(const Node& node, std::vector<ColorMatch>& matches,
                     const yaml_parser::LineIndex& line_index) {
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries)
      walk_node_value(value, matches, line_index);
    return;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items)
      walk_node_value(item, matches, line_index);
    return;
  }
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return;
  const std::string_view value = scalar->value.view();
  detail::ScalarPlacer placer(*scalar, line_index.source());
  // A color name inside prose ("Azure Cloud", "a red flag") is a word, not a color: a name
  // counts only as the whole value, which then holds nothing else to find.
  if (const auto named = named_color_of(value)) {
    const auto& [offset, found] = *named;
    const auto span = placer.place(offset, offset + found.length);
    if (span && line_index.same_line(span->start, span->end))
      matches.push_back(ColorMatch{*span, found.color});
    return;
  }
  std::size_t line_start = 0;
  while (line_start <= value.size()) {
    std::size_t line_end = value.find('\n', line_start);
    if (line_end == std::string_view::npos)
      line_end = value.size();
    for (const auto& [offset, found] :
         find_colors(value.substr(line_start, line_end - line_start))) {
      const std::size_t begin = line_start + offset;
      const auto span = placer.place(begin, begin + found.length);
      if (span && line_index.same_line(span->start, span->end))
        matches.push_back(ColorMatch{*span, found.color});
    }
    line_start = line_end + 1;
  }
}

std::vector<ColorPresentation> color_presentations(Color color) {
  const float red = finite_or_edge(color.red);
  const float green = finite_or_edge(color.green);
  const float blue = finite_or_edge(color.blue);
  const float alpha = finite_or_edge(color.alpha);
  const std::uint8_t r = channel_byte(red), g = channel_byte(green), b = channel_byte(blue);
  const bool opaque = std::fabs(alpha - 1.0f) < kEpsilon;

  std::string hex = "#";
  append_hex_byte(hex, r);
  append_hex_byte(hex, g);
  append_hex_byte(hex, b);
  if (!opaque)
    append_hex_byte(hex, channel_byte(alpha));

  const std::string bytes = std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b);
  std::string rgb =
      opaque ? "rgb(" + bytes + ")" : "rgba(" + bytes + ", " + two_decimals(alpha) + ")";

  // HSL from the components as given (not clamped).
  const float max = std::max({red, green, blue});
  const float min = std::min({red, green, blue});
  const float l = static_cast<float>((static_cast<double>(max) + static_cast<double>(min)) / 2.0);
  const float d = max - min;
  float hue = 0.0f;
  float saturation = 0.0f;
  if (!(std::fabs(d) < kEpsilon)) {
    saturation = l > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    if (std::fabs(max - red) < kEpsilon)
      hue = (green - blue) / d + (green < blue ? 6.0f : 0.0f);
    else if (std::fabs(max - green) < kEpsilon)
      hue = (blue - red) / d + 2.0f;
    else
      hue = (red - green) / d + 4.0f;
    hue = hue / 6.0f * 360.0f;
  }
  const std::string hsl_numbers =
      std::to_string(saturating_u32(std::round(std::max(hue, 0.0f)))) + ", " +
      std::to_string(saturating_u32(std::round(std::max(saturation * 100.0f, 0.0f)))) + "%, " +
      std::to_string(saturating_u32(std::round(std::max(l * 100.0f, 0.0f)))) + "%";
  std::string hsl = opaque ? "hsl(" + hsl_numbers + ")"
                           : "hsla(" + hsl_numbers + ", " + two_decimals(alpha) + ")";
  return {ColorPresentation{std::move(hex)}, ColorPresentation{std::move(rgb)},
          ColorPresentation{std::move(hsl)}};
}

} // namespace decorators::color
