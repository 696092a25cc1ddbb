// A small HTTP/1.1 server for tests, on 127.0.0.1 at a free port, serving canned answers from a
// table keyed by the full request URL. It answers origin-form requests ("GET /a HTTP/1.1", the
// URL made from the Host header) and absolute-form ones ("GET http://schemas.test/a HTTP/1.1"),
// so it also works as an HTTP proxy for made-up hosts; CONNECT is always answered 403, so https
// targets through it fail at once and offline. One request per connection. It records every
// request it saw. It never talks to anything but its own clients.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace http_test {

/// One canned answer.
struct CannedAnswer {
  int status = 200;
  /// Sent as "Content-Type: " followed by these bytes exactly; nothing: no such header.
  std::optional<std::string> content_type = "application/json";
  /// The body before any content coding.
  std::string body;
  /// Send the body gzip-compressed, with "Content-Encoding: gzip".
  bool gzip = false;
  /// Read the request and never answer (until the server stops).
  bool stall = false;
  /// When not empty: a "Location" header (pair it with a 3xx status).
  std::string location;
  /// Announce a Content-Length 100 bytes larger than what is sent, then close: a body cut short.
  bool truncate = false;

  // Chained setters, since g++ 12 warns about designated initialisers that leave members out:
  // `CannedAnswer{}.with_status(404).with_body("x")`.
  CannedAnswer with_status(int value) && {
    status = value;
    return std::move(*this);
  }
  CannedAnswer with_content_type(std::optional<std::string> value) && {
    content_type = std::move(value);
    return std::move(*this);
  }
  CannedAnswer with_body(std::string value) && {
    body = std::move(value);
    return std::move(*this);
  }
  CannedAnswer gzipped() && {
    gzip = true;
    return std::move(*this);
  }
  CannedAnswer stalled() && {
    stall = true;
    return std::move(*this);
  }
  /// Adds a "Location" header; the status is left as set (pair it with a 3xx).
  CannedAnswer with_location(std::string value) && {
    location = std::move(value);
    return std::move(*this);
  }
  CannedAnswer truncated() && {
    truncate = true;
    return std::move(*this);
  }
};

/// A 200 answer with "application/json" and `body`.
inline CannedAnswer json_answer(std::string body) {
  return CannedAnswer{}.with_body(std::move(body));
}

/// One request as the server saw it.
struct SeenRequest {
  std::string method;
  /// The request target as sent ("/a.json" or "http://schemas.test/a.json").
  std::string target;
  /// The key looked up: absolute-form targets as sent, origin-form ones as "http://" + Host +
  /// target.
  std::string url;
  /// Header names as sent, values with surrounding blanks removed.
  std::vector<std::pair<std::string, std::string>> headers;

  /// The first header of that name (ASCII case ignored), or nothing.
  std::optional<std::string> header(std::string_view name) const;
};

class HttpTestServer {
public:
  /// Listens on 127.0.0.1 at a port the system picks. `port()` is 0 when that failed.
  HttpTestServer();
  /// Stops: unblocks stalled answers and joins every thread.
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:PORT": the origin for direct requests, and the proxy address.
  std::string origin() const;

  /// Serves `answer` for `url` (replacing an earlier one). Unknown URLs get 404 text/plain.
  void set(std::string url, CannedAnswer answer);

  /// Every request seen so far, in arrival order.
  std::vector<SeenRequest> requests() const;
  /// How many requests asked for `url`.
  std::size_t count(std::string_view url) const;

  /// Stops accepting and answering; idempotent.
  void stop();

private:
  void accept_loop();
  void serve(int fd);
  bool stopping() const { return stopping_.load(); }

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::condition_variable stop_signal_;
  std::map<std::string, CannedAnswer, std::less<>> answers_;
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> workers_;
};

/// `data` as a gzip member (deflate with fixed Huffman codes; runs of one byte become
/// back-references, so a long run compresses about 160 to 1).
std::string gzip_compress(std::string_view data);

} // namespace http_test
