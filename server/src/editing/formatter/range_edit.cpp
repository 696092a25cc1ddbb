#include "editing/formatter/range_edit.hpp"

#include <algorithm>
#include <vector>

namespace editing::formatter {
namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      start = i + 1;
    }
  }
  if (start < text.size())
    lines.push_back(text.substr(start));
  return lines;
}

std::string_view break_of(std::string_view text) {
  const std::size_t i = text.find_first_of("\r\n");
  if (i == std::string_view::npos || text[i] == '\n')
    return "\n";
  return (i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : "\r";
}

/// match[i] = the formatted line that original line i is paired with, or -1.
std::vector<std::int64_t> align(const std::vector<std::string_view>& a,
                                const std::vector<std::string_view>& b) {
  std::vector<std::int64_t> match(a.size(), -1);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
    match[prefix] = static_cast<std::int64_t>(prefix);
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    match[a.size() - 1 - suffix] = static_cast<std::int64_t>(b.size() - 1 - suffix);
    ++suffix;
  }
  const std::size_t n = a.size() - prefix - suffix;
  const std::size_t m = b.size() - prefix - suffix;
  // The middle is aligned by a longest common subsequence when its table stays small; a larger
  // middle is one changed block (correct, only coarser).
  if (n == 0 || m == 0 || n * m > (std::size_t{1} << 22))
    return match;
  std::vector<std::uint16_t> table((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return table[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = a[prefix + i] == b[prefix + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (a[prefix + i] == b[prefix + j]) {
      match[prefix + i] = static_cast<std::int64_t>(prefix + j);
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return match;
}

} // namespace

std::optional<LineEdit> range_edit(std::string_view text, std::string_view formatted,
                                   std::uint32_t first, std::uint32_t last) {
  const auto a = split_lines(text);
  const auto b = split_lines(formatted);
  if (first > last || first >= a.size())
    return std::nullopt;
  last = std::min<std::uint32_t>(last, static_cast<std::uint32_t>(a.size() - 1));
  // Lines are paired by their text without blanks, so a line whose spacing alone changes still
  // anchors its neighbours; the edit itself compares whole lines.
  auto signatures = [](const std::vector<std::string_view>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (auto line : lines) {
      std::string sig;
      for (char c : line)
        if (c != ' ' && c != '\t')
          sig += c;
      out.push_back(std::move(sig));
    }
    return out;
  };
  const auto sa = signatures(a);
  const auto sb = signatures(b);
  const auto match = align(std::vector<std::string_view>(sa.begin(), sa.end()),
                           std::vector<std::string_view>(sb.begin(), sb.end()));
  // An edge line of the range that has a formatted counterpart is an anchor itself. One that
  // has none widens the range up to the nearest paired line outside it: the formatted lines
  // between the anchors replace the original lines between them.
  std::size_t start = first;
  std::size_t b_start = 0;
  if (match[first] >= 0) {
    b_start = static_cast<std::size_t>(match[first]);
  } else {
    while (start > 0 && match[start - 1] < 0)
      --start;
    b_start = start > 0 ? static_cast<std::size_t>(match[start - 1]) + 1 : 0;
  }
  std::size_t end = last + 1; // exclusive
  std::size_t b_end = b.size();
  if (match[last] >= 0) {
    b_end = static_cast<std::size_t>(match[last]) + 1;
  } else {
    while (end < a.size() && match[end] < 0)
      ++end;
    b_end = end < a.size() ? static_cast<std::size_t>(match[end]) : b.size();
  }
  b_end = std::max(b_end, b_start);
  bool same = end - start == b_end - b_start;
  for (std::size_t k = 0; same && k < end - start; ++k)
    same = a[start + k] == b[b_start + k];
  if (same)
    return std::nullopt;
  LineEdit edit;
  edit.start_line = static_cast<std::uint32_t>(start);
  edit.end_line = static_cast<std::uint32_t>(end);
  const std::string_view brk = break_of(formatted);
  // The formatted text's last line keeps its lack of a final break (no final newline asked).
  const bool open_end = !formatted.empty() && formatted.back() != '\n' && formatted.back() != '\r';
  for (std::size_t k = b_start; k < b_end; ++k) {
    edit.new_text.append(b[k]);
    if (k + 1 < b.size() || !open_end || end < a.size())
      edit.new_text.append(brk);
  }
  return edit;
}

} // namespace editing::formatter
