// The URL layer: WHATWG URL parsing and serialization (absolute URLs and relative references
// against a base), joining, and `file:` URL <-> local path. A parsed `Url` is one owned href string
// plus offsets; every component is a view into it. Host kind and address are exposed so callers
// classify hosts by value, never by text. Nothing here throws, does I/O or keeps state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/result.hpp"

namespace url {

/// What kind of host a URL has, after parsing.
enum class HostKind : std::uint8_t {
  none,   ///< no host at all ("mailto:a@b", "sc:/p", "urn:x")
  empty,  ///< the empty host ("file:///etc", "sc:///p")
  domain, ///< an ASCII domain of a special scheme, lower-cased and IDNA-mapped ("xn--...")
  opaque, ///< the host of a non-special scheme, kept as written (percent-encoded)
  ipv4,   ///< see `Url::ipv4_address`
  ipv6,   ///< see `Url::ipv6_address`
};

namespace detail {
struct UrlAccess;
}

/// One parsed absolute URL. Immutable; copying copies one string. Components are views into
/// `href()` and stay valid as long as the `Url` lives and is not assigned to.
class Url {
public:
  /// The serialization ("https://example.com/"): what `parse` of it gives back unchanged.
  std::string_view href() const { return href_; }
  /// Scheme, lower case, without ":" ("https").
  std::string_view scheme() const { return slice(0, scheme_end_); }
  /// Scheme with its ":" ("https:").
  std::string_view protocol() const { return slice(0, scheme_end_ + 1); }
  std::string_view username() const { return slice(username_begin_, username_end_); }
  std::string_view password() const { return slice(password_begin_, password_end_); }
  /// The serialized host: a domain, dotted IPv4, bracketed IPv6 ("[::1]"), an opaque host, or "".
  std::string_view hostname() const { return slice(host_begin_, host_end_); }
  /// `hostname()` followed by ":" and the port when the URL has a (non-default) port.
  std::string_view host() const { return slice(host_begin_, port_end_); }
  /// The port as decimal text, "" when absent or equal to the scheme's default.
  std::string_view port() const {
    return port_end_ > host_end_ ? slice(host_end_ + 1, port_end_) : std::string_view{};
  }
  std::optional<std::uint16_t> port_number() const { return port_; }
  /// The path as written in the href ("/a/b", or an opaque path such as "x@y" for "mailto:x@y").
  std::string_view pathname() const { return slice(path_begin_, path_end_); }
  /// "?" and the query, or "" when the query is absent or empty.
  std::string_view search() const {
    return query_end_ > path_end_ + 1 ? slice(path_end_, query_end_) : std::string_view{};
  }
  /// "#" and the fragment, or "" when the fragment is absent or empty.
  std::string_view hash() const {
    return href_.size() > query_end_ + 1 ? slice(query_end_, href_.size()) : std::string_view{};
  }
  /// The query without "?" ("" when absent: see `has_query`).
  std::string_view query() const {
    return has_query() ? slice(path_end_ + 1, query_end_) : std::string_view{};
  }
  /// The fragment without "#" ("" when absent: see `has_fragment`).
  std::string_view fragment() const {
    return has_fragment() ? slice(query_end_ + 1, href_.size()) : std::string_view{};
  }
  bool has_query() const { return query_end_ > path_end_; }
  bool has_fragment() const { return href_.size() > query_end_; }

  /// http, https, ws, wss, ftp or file.
  bool is_special() const { return special_; }
  /// True for URLs such as "mailto:x" whose path is one opaque string, not a list of segments.
  bool has_opaque_path() const { return opaque_path_; }
  HostKind host_kind() const { return host_kind_; }
  /// The IPv4 address in host byte order (127.0.0.1 is 0x7f000001); 0 unless `host_kind()` is ipv4.
  std::uint32_t ipv4_address() const { return ipv4_; }
  /// The eight 16-bit pieces of an IPv6 address, most significant first ("::1" ends in 1); all
  /// zero unless `host_kind()` is ipv6.
  const std::array<std::uint16_t, 8>& ipv6_address() const { return ipv6_; }

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

private:
  friend struct detail::UrlAccess;
  std::string_view slice(std::size_t b, std::size_t e) const {
    return std::string_view(href_).substr(b, e - b);
  }

  std::string href_;
  // Offsets into href_. The password view starts after its ":", the port view after its ":".
  // path_end_ is where "?" or "#" or the end is; query_end_ is where "#" or the end is.
  std::size_t scheme_end_ = 0;
  std::size_t username_begin_ = 0, username_end_ = 0;
  std::size_t password_begin_ = 0, password_end_ = 0;
  std::size_t host_begin_ = 0, host_end_ = 0, port_end_ = 0;
  std::size_t path_begin_ = 0, path_end_ = 0, query_end_ = 0;
  std::optional<std::uint16_t> port_;
  std::array<std::uint16_t, 8> ipv6_{};
  std::uint32_t ipv4_ = 0;
  HostKind host_kind_ = HostKind::none;
  bool special_ = false;
  bool opaque_path_ = false;
};

/// Parses `input` as an absolute URL, or as a reference relative to `base` when one is given
/// (the WHATWG basic URL parser, UTF-8, no state override). Any bytes are accepted: invalid UTF-8
/// is first replaced by U+FFFD per maximal ill-formed subsequence, as a browser's decoder does, so
/// it ends up as "%EF%BF%BD" in a path or query and makes a domain invalid. O(input length).
Result<Url> parse(std::string_view input, const Url* base = nullptr);

/// Resolves `reference` against the absolute URL text `base` ("../x.json" onto
/// "https://h/a/b.json" gives "https://h/x.json"). Fails with "invalid base URL" when `base` does
/// not parse, else as `parse` fails. A fragment of the base is never carried over.
Result<Url> join(std::string_view base, std::string_view reference);

/// The local path of a `file:` URL whose host is empty ("file://localhost/x" has parsed to an
/// empty host already): the pathname percent-decoded to raw bytes ("file:///a%20b" -> "/a b").
/// Refuses other schemes, other hosts, and paths whose decoding would hold "/" or NUL inside a
/// segment ("%2F", "%00"): those would name a different or truncated file.
Result<std::string> to_file_path(const Url& file_url);

/// The `file:` URL of an absolute POSIX path ("/a b/c" -> "file:///a%20b/c"). Every byte the path
/// may not hold literally is percent-encoded, "%", "?", "#" and "\" included, so that
/// `to_file_path` gives the bytes back (invalid UTF-8 too). "." and ".." segments are resolved as
/// the URL rules do. Fails with "path is not absolute" for a path not starting with "/".
Result<Url> from_file_path(std::string_view path);

} // namespace url
