/*
 * Turns one host text into a HostValue through the first branch that fits: brackets mean IPv6, a
 * non-special scheme keeps its host opaque, and the rest become IPv4 or a domain. The domain steps
 * depend on their order, since the number test reads mapped ASCII. A failing step returns its
 * error; no other branch is tried.
 */
#include "url/host.hpp"

#include "url/errors.hpp"
#include "url/idna.hpp"
#include "url/ip_address.hpp"
#include "url/percent_encode.hpp"
#include "yaml_parser/utf8.hpp"

namespace url::detail {

using yaml_parser::unexpected;

Result<HostValue> parse_host(std::string_view input, bool is_opaque) {
  HostValue host;
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') {
      return unexpected(Error{errors::invalid_ipv6});
    }
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
      return unexpected(address.error());
    }
    host.kind = HostKind::ipv6;
    host.ipv6 = *address;
    host.text += '[';
    serialize_ipv6(host.text, host.ipv6);
    host.text += ']';
    return host;
  }
  if (is_opaque) {
    for (char c : input) {
      if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
        return unexpected(Error{errors::forbidden_host_code_point});
      }
    }
    host.kind = HostKind::opaque;
    append_encoded(host.text, input, EncodeSet::c0_control);
    return host;
  }
  if (input.empty()) {
    return unexpected(Error{errors::missing_host});
  }
  std::string decoded = percent_decode(input);
  // Decoding can turn valid input into bad UTF-8, as "%FF" does.
  if (!yaml_parser::utf8::is_valid(decoded)) {
    decoded = yaml_parser::utf8::repair(decoded);
  }
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) {
    return unexpected(ascii.error());
  }
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) {
      return unexpected(address.error());
    }
    host.kind = HostKind::ipv4;
    host.ipv4 = *address;
    serialize_ipv4(host.text, host.ipv4);
    return host;
  }
  host.kind = HostKind::domain;
  host.text = std::move(*ascii);
  return host;
}

} // namespace url::detail
