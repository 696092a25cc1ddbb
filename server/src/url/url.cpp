/*
 * Writes a record into one href string and notes the offset of each component as it is appended,
 * so the appends and offset assignments in build must stay in step. UrlAccess is the friend
 * through which serialize reaches the private fields of Url. The scheme helpers supply default
 * ports and the special flag, and join resolves a reference by parsing twice.
 */
#include "url/url.hpp"

#include "url/errors.hpp"
#include "url/record.hpp"

namespace url {

using yaml_parser::unexpected;
namespace detail {

struct UrlAccess {
  static Url build(const Record& r) {
    Url u;
    std::string& h = u.href_;
    // The extra 16 covers the separators and a port of up to five digits, so appending needs no
    // second allocation.
    h.reserve(r.scheme.size() + r.username.size() + r.password.size() + r.host.text.size() +
              r.path.size() + (r.query ? r.query->size() : 0) +
              (r.fragment ? r.fragment->size() : 0) + 16);
    h += r.scheme;
    u.scheme_end_ = h.size();
    h += ':';
    if (r.host.kind != HostKind::none) {
      h += "//";
      u.username_begin_ = h.size();
      h += r.username;
      u.username_end_ = h.size();
      // Without a password both offsets stay at the end of the username, which makes the password
      // view empty.
      u.password_begin_ = u.password_end_ = h.size();
      if (!r.password.empty()) {
        h += ':';
        u.password_begin_ = h.size();
        h += r.password;
        u.password_end_ = h.size();
      }
      // A password alone still needs the '@': an empty username with password "p" is written as
      // "//:p@".
      if (!r.username.empty() || !r.password.empty()) {
        h += '@';
      }
      u.host_begin_ = h.size();
      h += r.host.text;
      // port_end_ equal to host_end_ is how Url::port() recognises that there is no port.
      u.host_end_ = u.port_end_ = h.size();
      if (r.port) {
        h += ':';
        h += std::to_string(*r.port);
        u.port_end_ = h.size();
      }
    } else {
      u.username_begin_ = u.username_end_ = u.password_begin_ = u.password_end_ = h.size();
      // Set before "/." is appended, so those two characters belong to neither host nor path:
      // scheme "sc" with path "//p" gives "sc:/.//p", while pathname() is "//p".
      u.host_begin_ = u.host_end_ = u.port_end_ = h.size();
      // "/." keeps a path starting with an empty segment from reading as "//host" again.
      if (!r.opaque_path && r.path.size() > 1 && r.path[0] == '/' && r.path[1] == '/') {
        h += "/.";
      }
    }
    u.path_begin_ = h.size();
    h += r.path;
    u.path_end_ = h.size();
    if (r.query) {
      h += '?';
      h += *r.query;
    }
    // Assigned even without a query, where it equals path_end_ and has_query() is false. A present
    // but empty query puts it one further, so has_query() is true while search() is "".
    u.query_end_ = h.size();
    if (r.fragment) {
      h += '#';
      h += *r.fragment;
    }
    u.port_ = r.port;
    u.host_kind_ = r.host.kind;
    u.ipv4_ = r.host.ipv4;
    u.ipv6_ = r.host.ipv6;
    u.special_ = is_special_scheme(r.scheme);
    u.opaque_path_ = r.opaque_path;
    return u;
  }
};

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

Url serialize(const Record& record) { return UrlAccess::build(record); }

} // namespace detail

Result<Url> join(std::string_view base, std::string_view reference) {
  auto parsed_base = parse(base);
  if (!parsed_base) {
    // The base's own error is replaced, and a bad base fails even when the reference is absolute.
    return unexpected(Error{errors::invalid_base});
  }
  return parse(reference, &*parsed_base);
}

} // namespace url
