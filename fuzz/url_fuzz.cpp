// libFuzzer target for the URL layer: parse (optionally against a base taken from the input),
// serialize, and require that the href parses back to itself; file URLs must round-trip through
// a path. Any disagreement aborts.
//
// Input layout: a first byte below 0x80 means "no base", the rest is the input. Otherwise its low
// 7 bits are the length of the base text that follows, then comes the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s\n  [%.*s]\n  [%.*s]\n", what, static_cast<int>(a.size()), a.data(),
               static_cast<int>(b.size()), b.data());
  std::abort();
}

void check_url(const url::Url& u, std::string_view input) {
  for (char c : u.href()) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) {
      fail("href holds a byte outside printable ASCII", input, u.href());
    }
  }
  auto again = url::parse(u.href());
  if (!again) {
    fail("href does not parse again", input, u.href());
  }
  if (again->href() != u.href()) {
    fail("href changes when parsed again", u.href(), again->href());
  }
  if (again->host_kind() != u.host_kind() || again->ipv4_address() != u.ipv4_address() ||
      again->ipv6_address() != u.ipv6_address() || again->port_number() != u.port_number()) {
    fail("host or port value changes when parsed again", u.href(), again->href());
  }
  if (u.scheme() == "file") {
    auto path = url::to_file_path(u);
    if (path) {
      auto back = url::from_file_path(*path);
      if (!back) {
        fail("path of a file URL is refused", u.href(), *path);
      }
      auto path2 = url::to_file_path(*back);
      if (!path2 || *path2 != *path) {
        fail("file URL path does not round-trip", u.href(), back->href());
      }
    }
  }
}

bool has_dot_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view seg = path.substr(start, end - start);
    if (seg == "." || seg == "..")
      return true;
    start = end + 1;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view input = all.substr(1);
  std::string_view base_text;
  const bool with_base = data[0] >= 0x80;
  if (with_base) {
    const std::size_t n = std::min<std::size_t>(data[0] & 0x7F, input.size());
    base_text = input.substr(0, n);
    input.remove_prefix(n);
  }

  if (with_base) {
    auto base = url::parse(base_text);
    if (base) {
      check_url(*base, base_text);
      auto r = url::parse(input, &*base);
      if (r)
        check_url(*r, input);
    }
  } else {
    auto r = url::parse(input);
    if (r)
      check_url(*r, input);
    // The same bytes as a local path.
    if (!input.empty() && input.front() == '/') {
      auto u = url::from_file_path(input);
      if (!u)
        fail("absolute path refused", input, "");
      check_url(*u, input);
      // Dot segments are resolved on the way in, and a NUL is refused on the way out.
      if (!has_dot_segment(input) && input.find('\0') == std::string_view::npos) {
        auto back = url::to_file_path(*u);
        if (!back || *back != input)
          fail("path does not round-trip", input, u->href());
      }
    }
  }
  return 0;
}
