#include "http/client.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "http/ip_rules.hpp"

namespace http {
namespace {

// libcurl's global state is set up once for the whole process, from whichever thread gets
// here first; the function-local static makes that race-free.
CURLcode global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

struct EasyHandle {
  CURL* handle = curl_easy_init();
  ~EasyHandle() {
    if (handle != nullptr) {
      curl_easy_cleanup(handle);
    }
  }
  EasyHandle() = default;
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
};

struct Transfer {
  std::string body;
  std::size_t cap = 0;
  bool too_large = false;
  bool check_peers = false;
  bool peer_refused = false;
  std::string refused_address;
  CURL* handle = nullptr;
  bool reserved = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t->cap - t->body.size()) {
    // Returning less than n makes libcurl abort the transfer at once (error 23); the flag
    // tells that apart from a real write failure.
    t->too_large = true;
    return 0;
  }
  if (!t->reserved) {
    // One allocation of the announced size when the server tells it (an encoded length for a
    // compressed body, so only a hint), never more than the cap.
    t->reserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0) {
      t->body.reserve(std::min(static_cast<std::size_t>(length), t->cap));
    }
  }
  t->body.append(data, n);
  return n;
}

// The name a URL resolves to is only known here, at connect time: refusing local and private
// peers in this callback closes the gap a name check cannot (a public name pointing at
// 127.0.0.1, "x.localhost", DNS rebinding).
curl_socket_t on_open_socket(void* user, curlsocktype purpose, struct curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  if (t->check_peers && purpose == CURLSOCKTYPE_IPCXN) {
    bool refused = true;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->family == AF_INET &&
        address->addrlen >= static_cast<unsigned>(sizeof(sockaddr_in))) {
      sockaddr_in in{};
      std::memcpy(&in, &address->addr, sizeof in);
      refused = is_refused_address(IpAddress::ipv4(ntohl(in.sin_addr.s_addr)));
      inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    } else if (address->family == AF_INET6 &&
               address->addrlen >= static_cast<unsigned>(sizeof(sockaddr_in6))) {
      sockaddr_in6 in6{};
      std::memcpy(&in6, &address->addr, sizeof in6);
      std::array<std::uint16_t, 8> pieces{};
      for (int i = 0; i < 8; ++i) {
        pieces[i] = static_cast<std::uint16_t>((in6.sin6_addr.s6_addr[2 * i] << 8) |
                                               in6.sin6_addr.s6_addr[2 * i + 1]);
      }
      refused = is_refused_address(IpAddress::ipv6(pieces));
      inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    }
    if (refused) {
      t->peer_refused = true;
      t->refused_address = text;
      return CURL_SOCKET_BAD;
    }
  }
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::optional<ResponseHead> read_head(CURL* handle) {
  long status = 0;
  if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0) {
    return std::nullopt;
  }
  ResponseHead head;
  head.status = status;
  // Only the final response's own headers: not a proxy's CONNECT answer, not 1xx, not trailers.
  curl_header* header = nullptr;
  if (curl_easy_header(handle, "Content-Type", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
      header != nullptr && header->value != nullptr) {
    // libcurl trims the blanks around a value but hands an empty one back as "\r".
    std::string_view value(header->value);
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    const std::size_t last = value.find_last_not_of(" \t\r\n");
    head.content_type = first == std::string_view::npos
                            ? std::string()
                            : std::string(value.substr(first, last - first + 1));
  }
  return head;
}

Failure setup_failure(std::string message) {
  return Failure{Failure::Kind::Setup, std::move(message), std::nullopt};
}

} // namespace

bool initialize() { return global_init() == CURLE_OK; }

std::string describe_status(long status) { return "HTTP status " + std::to_string(status); }

Result get(std::string_view url, const Agent& agent) {
  if (!initialize()) {
    return setup_failure("libcurl could not be initialised");
  }
  EasyHandle easy;
  CURL* h = easy.handle;
  if (h == nullptr) {
    return setup_failure("libcurl could not create a transfer handle");
  }
  const std::string url_text(url);
  const std::optional<std::string> proxy = select_proxy(url, agent.proxy, agent.environment);

  Transfer t;
  t.cap = agent.max_body_bytes;
  t.handle = h;
  // The peer check is for direct connections only: through a proxy the only peer is the
  // proxy, which the user chose.
  t.check_peers = agent.refuse_local_peers && !proxy;
  char error_text[CURL_ERROR_SIZE] = {};

  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(h, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, url_text.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_MAXREDIRS, 0L);
  set(CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(agent.total_timeout.count())));
  set(CURLOPT_CONNECTTIMEOUT_MS,
      std::max<long>(1, static_cast<long>(agent.connect_timeout.count())));
  // "" asks for every coding libcurl can decode and decodes it; the body callback then sees
  // decoded bytes, so the cap also bounds a decompression bomb.
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_USERAGENT, "kavex-yaml");
  // Always set both, so libcurl never consults the proxy environment variables itself.
  set(CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  set(CURLOPT_NOPROXY, "");
  set(CURLOPT_ERRORBUFFER, error_text);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
  set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(&t));
  if (!ok) {
    return setup_failure("libcurl refused the transfer options");
  }

  const CURLcode code = curl_easy_perform(h);
  std::optional<ResponseHead> head = read_head(h);
  if (t.too_large) {
    return Failure{Failure::Kind::TooLarge,
                   "response body exceeds " + std::to_string(t.cap) + " bytes", std::move(head)};
  }
  if (code != CURLE_OK) {
    if (t.peer_refused && code == CURLE_COULDNT_CONNECT) {
      return Failure{Failure::Kind::PeerRefused,
                     "connection to local or private address " + t.refused_address + " refused",
                     std::move(head)};
    }
    std::string message =
        error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code));
    return Failure{Failure::Kind::Transport, std::move(message), std::move(head)};
  }
  if (!head) {
    return Failure{Failure::Kind::Transport, "no HTTP response received", std::nullopt};
  }
  return Response{std::move(*head), std::move(t.body)};
}

} // namespace http
