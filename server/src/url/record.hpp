// The parser's working form of a URL (owned components) and its serialization into a `Url`.
// Internal to the URL layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/host.hpp"
#include "url/url.hpp"

namespace url::detail {

/// One URL being built. `path` holds the segments each preceded by "/" ("/a/b"; "" is the
/// empty list), or the opaque path itself when `opaque_path` is set.
struct Record {
  std::string scheme;
  std::string username;
  std::string password;
  HostValue host; ///< kind none: no host
  std::optional<std::uint16_t> port;
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

/// The default port of a special scheme, or nothing (file, and non-special schemes).
std::optional<std::uint16_t> default_port(std::string_view scheme);

/// http, https, ws, wss, ftp, file.
bool is_special_scheme(std::string_view scheme);

/// Writes the record out as a `Url` (the href and the offsets of its components).
Url serialize(const Record& record);

} // namespace url::detail
