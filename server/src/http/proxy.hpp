// Which proxy one download goes through. We decide it ourselves, never libcurl: an explicit
// proxy text when it is a valid proxy address, else the first valid of the standard proxy
// environment variables for the target's scheme, unless NO_PROXY / no_proxy excludes the host.
// The environment is read through a function so tests never depend on the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace http {

/// Reads one environment variable: its value, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

/// The process environment (getenv). Not safe against a concurrent setenv, like getenv itself.
Environment process_environment();

/// A proxy address in the form handed to libcurl, "scheme://[user[:password]@]host:port" with the
/// port always written (80 for http, 443 for https, 1080 for the socks schemes when the text
/// names none), or nothing when `text` is no valid proxy address. A text without "://" is read
/// as "http://" followed by it. Valid: it parses as a URL whose scheme is http, https, socks4,
/// socks4a, socks5 or socks5h and whose host is not empty; a path, query or fragment is ignored.
std::optional<std::string> parse_proxy(std::string_view text);

/// True when the NO_PROXY list `list` excludes `host` on `port`. `host` is written as a URL
/// writes it (lower case, IPv6 in brackets). Entries are separated by commas, spaces or tabs:
/// "*" excludes every host; otherwise an entry is a host name, an IPv4 address or an IPv6
/// address (bracketed or bare), optionally followed by ":port" (then only that port is
/// excluded). A name entry, with or without a leading ".", excludes that name and every name
/// ending in "." followed by it; an address entry excludes only that address. Letter case and
/// one trailing "." are ignored on both sides. Entries that are not of these forms are skipped.
bool no_proxy_matches(std::string_view list, std::string_view host, std::uint16_t port);

/// The proxy for a download of `url` (an absolute http or https URL text), in the form of
/// `parse_proxy`, or nothing for a direct connection. `explicit_proxy`, when given and valid,
/// wins and NO_PROXY does not apply to it. Otherwise the first of ALL_PROXY, all_proxy, then
/// HTTPS_PROXY, https_proxy for an https target or HTTP_PROXY, http_proxy for an http target,
/// whose value is a valid proxy address is used, unless the NO_PROXY list (NO_PROXY when set and
/// not empty, else no_proxy) excludes the target's host and port. A `url` that does not parse
/// gets no proxy from the environment.
std::optional<std::string> select_proxy(std::string_view url,
                                        const std::optional<std::string>& explicit_proxy,
                                        const Environment& environment);

} // namespace http
