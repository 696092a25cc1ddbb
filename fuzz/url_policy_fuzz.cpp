// libFuzzer target for the schema URL policy: any bytes in; a URL that passes must normalize to
// printable ASCII that passes again and normalizes to itself (the cache key is stable), and a
// refusal must carry one of the four reasons. A normalized text longer than the length limit
// (percent-encoding can grow a URL) must be refused again for its length, and for nothing else.
// A URL that passes never names this machine: its host is not "localhost", "localhost.localdomain"
// or a name below either, nor "ip6-localhost" or "ip6-loopback", with or without final dots (a
// proxy would resolve those to itself); and its host is no address the one address rule refuses
// (a proxy would connect to it unchecked).
#include "http/ip_rules.hpp"
#include "schema/limits.hpp"
#include "schema/url_policy.hpp"
#include "url/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace {

[[noreturn]] void fail(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s\n  [%.*s]\n  [%.*s]\n", what, static_cast<int>(a.size()), a.data(),
               static_cast<int>(b.size()), b.data());
  std::abort();
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The host of a normalized URL ("scheme://[userinfo@]host[:port][/?#...]"), lower-case already.
std::string_view host_of(std::string_view normalized) {
  std::string_view rest = normalized.substr(normalized.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[')
    return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

bool names_this_machine(std::string_view host) {
  while (!host.empty() && host.back() == '.')
    host.remove_suffix(1);
  return host == "localhost" || host == "localhost.localdomain" || ends_with(host, ".localhost") ||
         ends_with(host, ".localhost.localdomain") || host == "ip6-localhost" ||
         host == "ip6-loopback";
}

bool names_a_refused_address(std::string_view normalized) {
  const url::Result<url::Url> parsed = url::parse(normalized);
  if (!parsed)
    return false;
  if (parsed->host_kind() == url::HostKind::ipv4)
    return http::is_refused_address(http::IpAddress::ipv4(parsed->ipv4_address()));
  if (parsed->host_kind() == url::HostKind::ipv6)
    return http::is_refused_address(http::IpAddress::ipv6(parsed->ipv6_address()));
  return false;
}

void check_refusal(const schema::SchemaError& error, std::string_view input) {
  if (error.kind != schema::SchemaError::Kind::UrlNotPermitted) {
    fail("refusal of another kind", input, error.fmt());
  }
  const std::string_view reason = error.detail;
  const bool known = reason == "URL exceeds maximum length" ||
                     starts_with(reason, "invalid URL: ") ||
                     (starts_with(reason, "scheme '") && ends_with(reason, "' is not permitted")) ||
                     (starts_with(reason, "host '") && ends_with(reason, "' is not permitted"));
  if (!known) {
    fail("unknown reason", input, reason);
  }
  if (input.size() > schema::limits::max_url_bytes) {
    if (reason != "URL exceeds maximum length") {
      fail("long URL refused for another reason", input, reason);
    }
  } else if (reason == "URL exceeds maximum length") {
    fail("short URL refused for its length", input, reason);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto first = schema::validate_and_normalize_url(input);
  if (!first) {
    check_refusal(first.error(), input);
    return 0;
  }
  const std::string& normalized = *first;
  if (!starts_with(normalized, "http://") && !starts_with(normalized, "https://")) {
    fail("normalized to another scheme", input, normalized);
  }
  for (const char c : normalized) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7e) {
      fail("normalized text holds a byte outside visible ASCII", input, normalized);
    }
  }
  if (names_this_machine(host_of(normalized))) {
    fail("a loopback name passed", input, normalized);
  }
  if (names_a_refused_address(normalized)) {
    fail("a refused address passed", input, normalized);
  }
  auto second = schema::validate_and_normalize_url(normalized);
  if (normalized.size() > schema::limits::max_url_bytes) {
    if (second || second.error().detail != "URL exceeds maximum length") {
      fail("a normalized text over the limit was not refused for its length", input, normalized);
    }
    return 0;
  }
  if (!second) {
    fail("normalized text refused", normalized, second.error().fmt());
  }
  if (*second != normalized) {
    fail("normalized text changes when normalized again", normalized, *second);
  }
  return 0;
}
