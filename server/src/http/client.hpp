// Blocking HTTP GET over libcurl: one fresh easy handle per download, the URL text exactly as
// given, no redirects (a 3xx comes back as a status), time-outs, transparent decompression, a
// cap on decoded body bytes, the proxy chosen by `select_proxy`, and a check of the address a
// direct connection goes to. Failures are values; nothing here throws or keeps state between
// downloads (apart from libcurl's one-time global initialisation).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http/limits.hpp"
#include "http/proxy.hpp"
#include "yaml_parser/expected.hpp"

namespace http {

/// How to download: everything but the URL. Cheap to build; build a new one per download.
struct Agent {
  /// An explicit proxy text (the `httpProxy` setting). Ignored when it is no valid proxy
  /// address; the environment then decides (see `select_proxy`).
  std::optional<std::string> proxy;
  /// Where proxy variables are read; nothing means "no proxy variables at all".
  Environment environment = process_environment();
  /// Time-outs; values below 1 ms count as 1 ms (libcurl would read 0 as "no limit").
  std::chrono::milliseconds total_timeout = limits::total_timeout;
  std::chrono::milliseconds connect_timeout = limits::connect_timeout;
  /// Largest body accepted, in decoded bytes; one byte more fails with `Failure::Kind::TooLarge`.
  std::size_t max_body_bytes = limits::max_body_bytes;
  /// Refuse a direct connection whose peer address `is_refused_address` refuses (checked
  /// for every address tried, after name resolution). Never applies to a proxy's address.
  /// Tests that talk to 127.0.0.1 directly turn it off.
  bool refuse_local_peers = true;
};

/// The status line and the header a caller judges a response by.
struct ResponseHead {
  /// The status code of the final response (a 3xx included: redirects are not followed).
  long status = 0;
  /// The bytes of the first "Content-Type" header with the surrounding blanks removed, exactly
  /// as received (any byte may occur); nothing when the header is missing.
  std::optional<std::string> content_type;
};

struct Response {
  ResponseHead head;
  /// The body after decoding any gzip or deflate content coding; at most `max_body_bytes`.
  std::string body;
};

struct Failure {
  enum class Kind : unsigned char {
    Transport,   ///< connection, TLS, proxy, time-out or body read error: libcurl's text
    TooLarge,    ///< the decoded body passed `Agent::max_body_bytes`
    PeerRefused, ///< every address of a direct connection was refused by the peer check
    Setup,       ///< libcurl could not be initialised or configured
  };
  Kind kind = Kind::Transport;
  /// A one-line English text: libcurl's error text for `Transport` (with its detail, such as
  /// "Operation timed out after 200 milliseconds with 0 bytes received").
  std::string message;
  /// The response's head when one arrived before the failure (a body cut short, a cap passed),
  /// so a caller can judge the status and content type first.
  std::optional<ResponseHead> head;
};

/// A `Response` or a `Failure`.
using Result = yaml_parser::Expected<Response, Failure>;

/// Sets up libcurl's process-wide state, once; later calls only report the first outcome.
/// Thread-safe. `get` calls it itself; calling it early in `main`, before other threads start,
/// keeps the one-time set-up off the download path. False when libcurl could not be set up.
bool initialize();

/// One blocking GET of `url` (an absolute http or https URL, already normalized by the caller;
/// handed to libcurl unchanged). Blocks for at most about `agent.total_timeout`. Safe to call
/// from many threads at once. Any status comes back as a `Response`, 4xx and 5xx included.
Result get(std::string_view url, const Agent& agent);

/// True for a status the caller should treat as a failed download (400 to 599).
inline bool is_error_status(long status) { return status >= 400 && status <= 599; }

/// "HTTP status 404": a text for a failed status, for callers that report it.
std::string describe_status(long status);

} // namespace http
