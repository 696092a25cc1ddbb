#include "schema/url_policy.hpp"
#include "yaml_parser/ascii.hpp"

#include "http/ip_rules.hpp"
#include "schema/limits.hpp"
#include "url/url.hpp"

#include <string>

namespace schema {

namespace {

SchemaError refused(std::string reason) {
  return SchemaError{SchemaError::Kind::UrlNotPermitted, std::move(reason)};
}

// Whether `host` is `name` or a name below it ("x.name"), ignoring ASCII case.
bool is_name_or_below(std::string_view host, std::string_view name) {
  using yaml_parser::ascii::equals_ignoring_case;
  if (host.size() < name.size() ||
      !equals_ignoring_case(host.substr(host.size() - name.size()), name))
    return false;
  return host.size() == name.size() || host[host.size() - name.size() - 1] == '.';
}

// Names that always mean this machine. A proxy resolves a name itself, so a name the policy lets
// through reaches the proxy's own loopback; only the name can be judged, before any request.
// "localhost" and "localhost.localdomain" with every name below them, and the loopback names of
// a standard hosts file. Compared without the final dot ("localhost." is the same name; further
// empty labels are dropped too, as a lenient resolver would) and ignoring ASCII case.
bool is_loopback_name(std::string_view host) {
  while (!host.empty() && host.back() == '.')
    host.remove_suffix(1);
  using yaml_parser::ascii::equals_ignoring_case;
  return is_name_or_below(host, "localhost") || is_name_or_below(host, "localhost.localdomain") ||
         equals_ignoring_case(host, "ip6-localhost") || equals_ignoring_case(host, "ip6-loopback");
}

// The parser has already classified the host, so an address is judged by its value, never by
// re-reading its text: "127.1", "0x7f.1" and "[::ffff:7f00:1]" all arrive here as numbers.
bool is_refused_host(const url::Url& parsed) {
  switch (parsed.host_kind()) {
  case url::HostKind::ipv4:
    return http::is_refused_address(http::IpAddress::ipv4(parsed.ipv4_address()));
  case url::HostKind::ipv6:
    return http::is_refused_address(http::IpAddress::ipv6(parsed.ipv6_address()));
  case url::HostKind::domain:
    return is_loopback_name(parsed.hostname());
  case url::HostKind::none:
  case url::HostKind::empty:
  case url::HostKind::opaque:
    return false;
  }
  return false;
}

} // namespace

yaml_parser::Expected<std::string, SchemaError> validate_and_normalize_url(std::string_view url) {
  if (url.size() > limits::max_url_bytes) {
    return refused("URL exceeds maximum length");
  }
  const url::Result<url::Url> parsed = url::parse(url);
  if (!parsed) {
    return refused("invalid URL: " + std::string(parsed.error().message));
  }
  const std::string_view scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https") {
    return refused("scheme '" + std::string(scheme) + "' is not permitted");
  }
  if (is_refused_host(*parsed)) {
    return refused("host '" + std::string(parsed->hostname()) + "' is not permitted");
  }
  return std::string(parsed->href());
}

} // namespace schema
