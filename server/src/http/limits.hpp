// Limits of one download. Each one ends the transfer with a failure value; nothing is cut
// silently and nothing is retried.
#pragma once

#include <chrono>
#include <cstddef>

namespace http::limits {

/// Whole request, from name resolution to the last body byte; past it the transfer fails with
/// libcurl's time-out text.
inline constexpr std::chrono::milliseconds total_timeout{15000};

/// Establishing the connection (TCP and TLS, or the proxy's); past it the transfer fails.
inline constexpr std::chrono::milliseconds connect_timeout{5000};

/// Largest body accepted, in bytes after decompression. A body of exactly this size is returned;
/// one more byte ends the transfer at once with `Failure::Kind::TooLarge`.
inline constexpr std::size_t max_body_bytes = 5'242'880;

} // namespace http::limits
