// The error texts of the URL layer, in one place so tests and callers see the same words.
#pragma once

#include <string_view>

namespace url::errors {

inline constexpr std::string_view missing_scheme = "relative URL without a base";
inline constexpr std::string_view invalid_base = "invalid base URL";
inline constexpr std::string_view missing_host = "missing host";
inline constexpr std::string_view invalid_port = "invalid port number";
inline constexpr std::string_view invalid_ipv4 = "invalid IPv4 address";
inline constexpr std::string_view invalid_ipv6 = "invalid IPv6 address";
inline constexpr std::string_view invalid_domain = "invalid domain name";
inline constexpr std::string_view forbidden_host_code_point = "forbidden host code point";
inline constexpr std::string_view not_a_file_url = "not a file URL";
inline constexpr std::string_view remote_file_host = "file URL with a remote host";
inline constexpr std::string_view unsafe_file_path = "file URL path encodes '/' or NUL";
inline constexpr std::string_view relative_path = "path is not absolute";

} // namespace url::errors
