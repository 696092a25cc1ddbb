/*
 * Accepts loopback connections on one thread and gives each to a worker thread, which reads a
 * single request head, records it, looks its URL up in the answer table and writes one response
 * before the socket is closed. The mutex guards the answer table, the request log and the start of
 * workers, so tests may call the public methods while workers run. Loops that wait on a socket do
 * so in short polls and check the atomic stop flag in between, while stalled workers sleep on a
 * condition variable. Shutdown therefore joins the acceptor first, then the workers, and closes
 * the listening socket last.
 */
#include "http_test_server.hpp"
#include "yaml_parser/ascii.hpp"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http_test {
namespace {

// The longest a single poll waits before its loop looks at the stop flag again, so it also bounds
// how long an idle thread delays stop().
constexpr int poll_step_ms = 20;
// Tested before each read, not after it, so a head can still grow past this by one 4096-byte chunk
// before it is refused.
constexpr std::size_t max_request_head = 64 * 1024;

// Returns a view into the caller's text. A trailing carriage return is dropped too, but a leading
// one is kept.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The fallback word keeps the status line well formed for any status a test picks, such as 418.
std::string_view reason(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 304:
    return "Not Modified";
  case 307:
    return "Temporary Redirect";
  case 308:
    return "Permanent Redirect";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 500:
    return "Internal Server Error";
  default:
    return "Status";
  }
}

// Sends everything unless the peer goes away or the server stops.
bool send_all(int fd, std::string_view data, const std::atomic<bool>& stopping) {
  while (!data.empty()) {
    if (stopping.load()) {
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, poll_step_ms);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    // A timeout and an interrupted poll both go back to the top, where the stop flag is checked.
    if (ready <= 0) {
      continue;
    }
    // Without MSG_NOSIGNAL a client that hung up would raise SIGPIPE and could end the whole test
    // process. MSG_DONTWAIT keeps a full socket buffer from blocking here, where the stop flag
    // would go unseen.
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        continue;
      }
      return false;
    }
    // A send may take only part of the data; the rest goes out in the next round.
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads up to the blank line that ends the request head; false on end of input, overflow or
// stop.
bool read_head(int fd, std::string& head, const std::atomic<bool>& stopping) {
  std::array<char, 4096> buffer{};
  // Searches the collected text rather than the latest chunk, so a terminator split across two
  // reads is still found.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (stopping.load() || head.size() > max_request_head) {
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, poll_step_ms);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready <= 0) {
      continue;
    }
    const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
    // Zero means the client closed its side before finishing the head.
    if (got <= 0) {
      if (got < 0 && errno == EINTR) {
        continue;
      }
      return false;
    }
    head.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return true;
}

SeenRequest parse_request(std::string_view head) {
  SeenRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  const std::size_t sp1 = line.find(' ');
  // Without a first space this stays npos, and method and target are left empty. For "GET /a
  // HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 bytes after the first
  // one.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp1 != std::string_view::npos) {
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(
        sp1 + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp1 - 1));
  }
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view field = head.substr(
        start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
    const std::size_t colon = field.find(':');
    // The blank line ending the head shows up here as an empty field; it and lines without a colon
    // are skipped.
    if (field.empty() || colon == std::string_view::npos) {
      continue;
    }
    request.headers.emplace_back(std::string(field.substr(0, colon)),
                                 std::string(trim(field.substr(colon + 1))));
  }
  // rfind with position 0 can match only at the start, so this is a prefix test.
  if (request.target.rfind("http://", 0) == 0 || request.target.rfind("https://", 0) == 0) {
    request.url = request.target;
  } else {
    request.url = "http://" + request.header("Host").value_or("") + request.target;
  }
  return request;
}

// --- gzip ---------------------------------------------------------------------------------

std::uint32_t crc32(std::string_view data) {
  // Built on the first call. Initialisation of a local static is thread-safe, which matters
  // because several workers may compress at once.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) {
        c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      }
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : data) {
    c = table[(c ^ b) & 0xff] ^ (c >> 8);
  }
  return c ^ 0xffffffffu;
}

// Packs bits into bytes from the low end up and appends each full byte to the referenced string,
// which must outlive the writer. An incomplete last byte reaches the string only through flush().
class BitWriter {
public:
  explicit BitWriter(std::string& out) : out_(out) {}
  // Plain values go least significant bit first.
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bit((value >> i) & 1u);
    }
  }
  // Huffman codes go most significant bit first.
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) {
      bit((value >> i) & 1u);
    }
  }
  // Pads the unfinished byte with zero bits. On a byte boundary it adds nothing.
  void flush() {
    if (used_ != 0) {
      out_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }

private:
  void bit(std::uint32_t b) {
    // used_ is between 0 and 7 here, since a full byte is flushed at once.
    current_ = static_cast<std::uint8_t>(current_ | (b << used_));
    if (++used_ == 8) {
      flush();
    }
  }
  std::string& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of deflate.
void literal_or_length(BitWriter& w, unsigned symbol) {
  // The four ranges have different code lengths: 'A' (65) becomes 0x71 in 8 bits, while the
  // end-of-block symbol 256 becomes seven zero bits.
  if (symbol <= 143) {
    w.code(0x30 + symbol, 8);
  } else if (symbol <= 255) {
    w.code(0x190 + (symbol - 144), 9);
  } else if (symbol <= 279) {
    w.code(symbol - 256, 7);
  } else {
    w.code(0xc0 + (symbol - 280), 8);
  }
}

// Writes a back-reference repeating the previous byte `length` times. The length must be 3 to 258:
// below 3 the search would run off the front of the table.
void match_at_distance_one(BitWriter& w, unsigned length) {
  static constexpr std::array<unsigned, 29> base{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::array<int, 29> extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  // Finds the largest base not above the length. For 20 that is 19 at index 12, so symbol 269 is
  // written, then 20 - 19 = 1 in two extra bits. Starting at the end lets 258 use its own entry,
  // which needs no extra bits.
  std::size_t k = base.size() - 1;
  while (base[k] > length) {
    --k;
  }
  literal_or_length(w, 257 + static_cast<unsigned>(k));
  w.bits(length - base[k], extra[k]);
  w.code(0, 5); // distance code 0: distance 1
}

} // namespace

std::string gzip_compress(std::string_view data) {
  // The explicit length is needed because the header contains zero bytes, at which a plain C
  // string would end.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  BitWriter w(out);
  w.bits(1, 1); // last block
  w.bits(1, 2); // fixed Huffman codes
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    // The first byte of a run goes out as a literal, giving the back-references something to copy.
    literal_or_length(w, static_cast<unsigned char>(c));
    ++i;
    std::size_t run = 0;
    while (i + run < data.size() && data[i + run] == c) {
      ++run;
    }
    // One match covers at most 258 bytes. After the literal, a remaining run of 260 gives one
    // match of 258, and the last 2 bytes are too few for a match, so the outer loop writes them as
    // literals.
    while (run >= 3) {
      const std::size_t length = run < 258 ? run : 258;
      match_at_distance_one(w, static_cast<unsigned>(length));
      run -= length;
      i += length;
    }
  }
  literal_or_length(w, 256); // end of block
  // The trailer starts on a byte boundary and is appended to the same string, so the pending bits
  // must go out first.
  w.flush();
  // Checksum and size describe the uncompressed data, both stored lowest byte first; the size is
  // kept modulo 2^32.
  const std::uint32_t crc = crc32(data);
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int k = 0; k < 4; ++k) {
    out.push_back(static_cast<char>((crc >> (8 * k)) & 0xff));
  }
  for (int k = 0; k < 4; ++k) {
    out.push_back(static_cast<char>((size >> (8 * k)) & 0xff));
  }
  return out;
}

std::optional<std::string> SeenRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (yaml_parser::ascii::equals_ignoring_case(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

// Any failure leaves the descriptor at -1, the port at 0 and no thread running, a state stop() can
// handle.
HttpTestServer::HttpTestServer() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads the chosen port back into `address`.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return;
  }
  // Set before the thread starts, because accept_loop() reads the descriptor without a lock.
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() { stop(); }

std::string HttpTestServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpTestServer::set(std::string url, CannedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(std::move(url), std::move(answer));
}

// Returns a copy taken under the lock, so later requests don't change what the caller holds.
std::vector<SeenRequest> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::size_t HttpTestServer::count(std::string_view url) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const SeenRequest& r : seen_) {
    n += r.url == url ? 1 : 0;
  }
  return n;
}

void HttpTestServer::stop() {
  {
    // The flag changes under the mutex so that a stalled worker cannot test it, miss the
    // notification and then sleep for good. The lock is released before joining, since workers
    // need it to finish.
    std::lock_guard lock(mutex_);
    if (stopping_.exchange(true)) {
      return;
    }
  }
  stop_signal_.notify_all();
  // Not joinable when the constructor failed to listen.
  if (acceptor_.joinable()) {
    acceptor_.join();
  }
  // The acceptor has ended, so nobody adds workers any more.
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    listen_fd_ = -1;
  }
}

void HttpTestServer::accept_loop() {
  while (!stopping()) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, poll_step_ms) <= 0) {
      continue;
    }
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    // The vector may reallocate while it grows, so it is changed under the lock. Finished threads
    // stay in it until stop() joins them.
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      serve(fd);
      close(fd);
    });
  }
}

void HttpTestServer::serve(int fd) {
  std::string head;
  if (!read_head(fd, head, stopping_)) {
    return;
  }
  SeenRequest request = parse_request(head);
  CannedAnswer answer;
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    // Recorded before any answer is sent, so a client that has its response can rely on the
    // request being counted.
    seen_.push_back(request);
    if (auto it = answers_.find(request.url); it != answers_.end()) {
      // Copied so that compressing and sending run without the lock, and a later set() cannot
      // alter this response.
      answer = it->second;
      known = true;
    }
  }
  // Comes after the recording, so tests can see CONNECT attempts, and before the table's answer is
  // used, so no entry can override the refusal.
  if (request.method == "CONNECT") {
    send_all(fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
             stopping_);
    return;
  }
  if (!known) {
    answer = CannedAnswer{}.with_status(404).with_content_type("text/plain").with_body("not found");
  }
  if (answer.stall) {
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex, so other requests are still served while this connection stays
    // open.
    stop_signal_.wait(lock, [this] { return stopping(); });
    return;
  }
  const std::string body = answer.gzip ? gzip_compress(answer.body) : answer.body;
  std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " ";
  response.append(reason(answer.status)).append("\r\n");
  if (answer.content_type) {
    response.append("Content-Type: ").append(*answer.content_type).append("\r\n");
  }
  if (answer.gzip) {
    response.append("Content-Encoding: gzip\r\n");
  }
  if (!answer.location.empty()) {
    response.append("Location: ").append(answer.location).append("\r\n");
  }
  // A 5-byte body with `truncate` set is announced as 105 bytes. With gzip the count is that of
  // the compressed bytes.
  const std::size_t announced = body.size() + (answer.truncate ? 100 : 0);
  response.append("Content-Length: ").append(std::to_string(announced)).append("\r\n");
  response.append("Connection: close\r\n\r\n");
  // A HEAD response carries the same headers, including the length of the body it leaves out.
  if (request.method != "HEAD") {
    response.append(body);
  }
  send_all(fd, response, stopping_);
}

} // namespace http_test
