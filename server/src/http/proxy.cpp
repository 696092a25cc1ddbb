/*
 * Settles the proxy for one URL by trying the sources in order and taking the first text that
 * parses. A candidate goes through the URL parser and is rebuilt from the parsed parts, so the
 * result has one fixed form with an explicit port. Only a proxy found through the environment is
 * then held against the exclusion list, which is split and matched entry by entry against the
 * target's host and port.
 */
#include "http/proxy.hpp"

#include <array>
#include <cstdlib>

#include "url/url.hpp"
#include "yaml_parser/ascii.hpp"

namespace http {
namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // Five digits at most keep the value at 99999 or below, so it cannot overflow before the range
  // check. A port padded to six digits, such as 000080, is turned away too.
  if (text.empty() || text.size() > 5) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// Brackets, one trailing dot: what is left is compared ignoring case.
std::string_view bare_host(std::string_view host) {
  // A bracketed host returns without the dot step: "[::1]" becomes "::1", the form in which
  // read_entry stores an IPv6 entry.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  if (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
  }
  return host;
}

// Keeps suffix matching away from addresses: without this test the entry "0.0.1" would exclude
// 127.0.0.1. It looks only at the characters and does not check that the address is well formed.
bool is_address_text(std::string_view host) {
  if (host.find(':') != std::string_view::npos) {
    return true; // IPv6
  }
  for (char c : host) {
    if ((c < '0' || c > '9') && c != '.') {
      return false;
    }
  }
  return !host.empty();
}

struct NoProxyEntry {
  std::string_view host;
  std::optional<std::uint16_t> port;
  bool valid = false;
};

// The entry must not be empty, because its first character is read at once. `valid` is set only at
// the end, so an early return may leave `host` filled in and the caller has to test `valid` first.
// The host is a view into the caller's list.
NoProxyEntry read_entry(std::string_view entry) {
  NoProxyEntry out;
  std::string_view port_text;
  if (entry.front() == '[') {
    const std::size_t close = entry.find(']');
    if (close == std::string_view::npos) {
      return out;
    }
    out.host = entry.substr(1, close - 1);
    const std::string_view rest = entry.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        return out;
      }
      port_text = rest.substr(1);
      if (port_text.empty()) {
        return out;
      }
    }
  } else {
    const std::size_t colon = entry.find(':');
    // Exactly one colon splits host from port; with two or more the text is taken as a bare IPv6
    // address, so "::1" stays whole. An IPv6 entry with a port therefore needs brackets.
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
      out.host = entry.substr(0, colon);
      port_text = entry.substr(colon + 1);
      if (port_text.empty()) {
        return out;
      }
    } else {
      out.host = entry; // a name, an IPv4 address, or a bare IPv6 address
    }
  }
  if (!port_text.empty()) {
    out.port = parse_port(port_text);
    if (!out.port) {
      return out;
    }
  }
  if (!out.host.empty() && out.host.back() == '.') {
    out.host.remove_suffix(1);
  }
  out.valid = !out.host.empty();
  return out;
}

bool entry_matches(std::string_view entry, std::string_view host, std::uint16_t port) {
  if (entry == "*") {
    return true;
  }
  NoProxyEntry e = read_entry(entry);
  if (!e.valid || (e.port && *e.port != port)) {
    return false;
  }
  const std::string_view target = bare_host(host);
  if (is_address_text(target)) {
    return yaml_parser::ascii::equals_ignoring_case(e.host, target);
  }
  std::string_view domain = e.host;
  if (domain.front() == '.') {
    domain.remove_prefix(1);
  }
  // Reached by an entry such as "..", which loses one dot in read_entry and the other just above.
  if (domain.empty()) {
    return false;
  }
  if (yaml_parser::ascii::equals_ignoring_case(domain, target)) {
    return true;
  }
  // The character before the suffix must be a dot: "example.com" covers "api.example.com" but not
  // "myexample.com". The size test comes first so that the index cannot wrap below zero.
  return target.size() > domain.size() && target[target.size() - domain.size() - 1] == '.' &&
         yaml_parser::ascii::equals_ignoring_case(target.substr(target.size() - domain.size()),
                                                  domain);
}

std::uint16_t default_proxy_port(std::string_view scheme) {
  if (scheme == "http") {
    return 80;
  }
  if (scheme == "https") {
    return 443;
  }
  return 1080;
}

} // namespace

Environment process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a view does not promise, hence the temporary copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
      return std::nullopt;
    }
    return std::string(value);
  };
}

std::optional<std::string> parse_proxy(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  // Declared outside the block because `text` becomes a view of it and is still read by the parse
  // below.
  std::string with_scheme;
  if (text.find("://") == std::string_view::npos) {
    with_scheme.reserve(text.size() + 7);
    with_scheme.append("http://").append(text);
    text = with_scheme;
  }
  const url::Result<url::Url> parsed = url::parse(text);
  if (!parsed) {
    return std::nullopt;
  }
  const url::Url& u = *parsed;
  static constexpr std::array<std::string_view, 6> schemes{"http",    "https",  "socks4",
                                                           "socks4a", "socks5", "socks5h"};
  bool known = false;
  for (std::string_view s : schemes) {
    known = known || u.scheme() == s;
  }
  if (!known || u.hostname().empty()) {
    return std::nullopt;
  }
  // libcurl's own default proxy port is 1080 whatever the scheme, so the port is always
  // written out: "http://proxy" means port 80 as it does in any URL.
  const std::uint16_t port = u.port_number().value_or(default_proxy_port(u.scheme()));
  std::string out;
  out.reserve(u.href().size() + 8);
  out.append(u.scheme()).append("://");
  // Either part alone is enough for the "@": a password without a user name is written as ":pw@".
  if (!u.username().empty() || !u.password().empty()) {
    out.append(u.username());
    if (!u.password().empty()) {
      out.append(":").append(u.password());
    }
    out.append("@");
  }
  out.append(u.hostname()).append(":").append(std::to_string(port));
  return out;
}

bool no_proxy_matches(std::string_view list, std::string_view host, std::uint16_t port) {
  std::size_t i = 0;
  while (i < list.size()) {
    const std::size_t end = list.find_first_of(", \t", i);
    const std::string_view entry =
        list.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    // Neighbouring separators, as in "a, b", produce an empty entry, which must be skipped before
    // read_entry sees it.
    if (!entry.empty() && entry_matches(entry, host, port)) {
      return true;
    }
    if (end == std::string_view::npos) {
      break;
    }
    i = end + 1;
  }
  return false;
}

std::optional<std::string> select_proxy(std::string_view url,
                                        const std::optional<std::string>& explicit_proxy,
                                        const Environment& environment) {
  if (explicit_proxy) {
    if (std::optional<std::string> proxy = parse_proxy(*explicit_proxy)) {
      return proxy;
    }
  }
  // Calling an empty std::function would throw, so this test has to come before the first lookup.
  if (!environment) {
    return std::nullopt;
  }
  const url::Result<url::Url> target = url::parse(url);
  if (!target) {
    return std::nullopt;
  }
  const bool https = target->scheme() == "https";
  const std::array<std::string_view, 4> names{"ALL_PROXY", "all_proxy",
                                              https ? "HTTPS_PROXY" : "HTTP_PROXY",
                                              https ? "https_proxy" : "http_proxy"};
  std::optional<std::string> chosen;
  for (std::string_view name : names) {
    if (std::optional<std::string> value = environment(name)) {
      // A variable that is set but does not parse does not end the search; the next name gets its
      // turn.
      chosen = parse_proxy(*value);
      if (chosen) {
        break;
      }
    }
  }
  if (!chosen) {
    return std::nullopt;
  }
  std::optional<std::string> no_proxy = environment("NO_PROXY");
  if (!no_proxy || no_proxy->empty()) {
    no_proxy = environment("no_proxy");
  }
  const std::uint16_t port = target->port_number().value_or(https ? 443 : 80);
  if (no_proxy && no_proxy_matches(*no_proxy, target->hostname(), port)) {
    return std::nullopt;
  }
  return chosen;
}

} // namespace http
