// Downloads against the loopback test server: direct (with the peer check turned off, since the
// server is on 127.0.0.1) and through it as a proxy for made-up hosts.
#include "http/client.hpp"

#include <chrono>
#include <cstdlib>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "http_test_server.hpp"

namespace {

using namespace std::chrono_literals;
using http_test::CannedAnswer;

// This is 5 * 1024 * 1024, and it has to match the agent's default limit because direct() leaves
// max_body_bytes alone. The failure message checked in BodyCapOnDecodedBytes spells out the same
// number, so the two change together.
constexpr std::size_t cap = 5'242'880;

// Sets the flag from a run-time value, so one loop can register the same answer both plain and
// compressed. The answer is taken by value, so the caller's own object stays as it was.
CannedAnswer gz(CannedAnswer answer, bool gzip) {
  answer.gzip = gzip;
  return answer;
}

class HttpClient : public ::testing::Test {
protected:
  // A fatal assertion here makes googletest skip the test body, so no test runs against a server
  // that has no port.
  void SetUp() override {
    ASSERT_NE(server.port(), 0) << "the test server could not listen";
    ASSERT_TRUE(http::initialize());
  }

  // The server's answers and counts are keyed by absolute URL, so tests pass this same string to
  // set(), get() and count(). Nothing is put between origin and path: callers supply the leading
  // slash.
  std::string url(std::string_view path) const { return server.origin() + std::string(path); }

  // Direct to 127.0.0.1: the peer check must be off, and no proxy variable may interfere.
  static http::Agent direct() {
    http::Agent agent;
    agent.environment = nullptr;
    agent.refuse_local_peers = false;
    agent.total_timeout = 10s;
    agent.connect_timeout = 5s;
    return agent;
  }

  http::Agent through_server() const {
    http::Agent agent;
    agent.environment = nullptr;
    agent.proxy = server.origin();
    return agent;
  }

  // googletest builds a new fixture for each test, so registered answers and the request log start
  // empty and exact request counts can be checked.
  http_test::HttpTestServer server;
};

// Copies out, so a test can hold the value of a temporary result.
http::Response response(const http::Result& r) {
  // The streamed text is evaluated only when the check fails, so error() is not touched on a
  // success. A function that returns a value cannot use ASSERT_TRUE, hence the fallback on the
  // next line.
  EXPECT_TRUE(r.has_value()) << "failed: " << r.error().message;
  return r ? *r : http::Response{};
}

// The mirror of response(): an unexpected success is reported, and an empty Failure is returned so
// that the caller can carry on with its own checks.
http::Failure failure(const http::Result& r) {
  EXPECT_FALSE(r.has_value()) << "unexpected success";
  return r ? http::Failure{} : r.error();
}

TEST_F(HttpClient, StatusBodyAndRawContentType) {
  struct Case {
    const char* path;
    std::optional<std::string> sent; // the Content-Type bytes the server writes
    // What the client must report: nullopt when the header is absent, an empty string when it is
    // present without a value. Blanks around the value are dropped, but an inner tab, upper case
    // and non-ASCII bytes come through unchanged.
    std::optional<std::string> seen;
  };
  const Case cases[] = {
      {"/json", "application/json", "application/json"},
      {"/params", "application/schema+json; charset=utf-8",
       "application/schema+json; charset=utf-8"},
      {"/blanks", "  text/plain \t ", "text/plain"},
      {"/tab", "application/json;\tq=1", "application/json;\tq=1"},
      {"/high", "application/json\xc3\xa9", "application/json\xc3\xa9"},
      {"/upper", "Application/JSON", "Application/JSON"},
      {"/empty", "", ""},
      {"/missing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    server.set(url(c.path), CannedAnswer{}.with_content_type(c.sent).with_body("{}"));
  }
  for (const Case& c : cases) {
    const http::Result r = http::get(url(c.path), direct());
    const http::Response ok = response(r);
    EXPECT_EQ(ok.head.status, 200) << c.path;
    EXPECT_EQ(ok.head.content_type, c.seen) << c.path;
    EXPECT_EQ(ok.body, "{}") << c.path;
  }
}

TEST_F(HttpClient, ErrorStatusesComeBackAsResponses) {
  server.set(url("/boom"), CannedAnswer{}.with_status(500).with_body("oops"));
  // No answer is registered for this path, so the server falls back to its own 404 with a
  // text/plain body.
  const http::Response missing = response(http::get(url("/nothing-here"), direct()));
  EXPECT_EQ(missing.head.status, 404);
  EXPECT_EQ(missing.head.content_type, "text/plain");
  EXPECT_EQ(missing.body, "not found");
  EXPECT_TRUE(http::is_error_status(missing.head.status));
  EXPECT_EQ(http::describe_status(404), "HTTP status 404");

  const http::Response boom = response(http::get(url("/boom"), direct()));
  EXPECT_EQ(boom.head.status, 500);
  EXPECT_TRUE(http::is_error_status(500));
  // 399 and 600 lie just outside the 4xx and 5xx range, so they pin both of its edges.
  EXPECT_FALSE(http::is_error_status(399));
  EXPECT_FALSE(http::is_error_status(600));
}

TEST_F(HttpClient, RedirectIsNotFollowed) {
  for (int status : {301, 302, 303, 307, 308}) {
    const std::string from = url("/moved" + std::to_string(status));
    server.set(from, CannedAnswer{}
                         .with_status(status)
                         .with_content_type(std::nullopt)
                         .with_location(url("/target")));
  }
  // The target has a valid answer, so a client that followed the redirect would get a 200 and
  // leave a request in the log. The zero count at the end rules that out.
  server.set(url("/target"), http_test::json_answer("{}"));
  for (int status : {301, 302, 303, 307, 308}) {
    const http::Response r = response(http::get(url("/moved" + std::to_string(status)), direct()));
    EXPECT_EQ(r.head.status, status);
    EXPECT_EQ(r.head.content_type, std::nullopt);
  }
  EXPECT_EQ(server.count(url("/target")), 0u);
}

TEST_F(HttpClient, GzipBodyIsDecodedAndAskedFor) {
  const std::string body = R"({"type":"object","description":")" + std::string(10000, 'x') + "\"}";
  server.set(url("/z"), http_test::json_answer(body).gzipped());
  const http::Response r = response(http::get(url("/z"), direct()));
  EXPECT_EQ(r.body, body);
  const std::vector<http_test::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  // Decoding alone would not prove that the client asked for gzip, so the header it sent is
  // checked too. A missing header becomes an empty string and fails the search.
  EXPECT_NE(seen[0].header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

// The cap counts decoded bytes: a gzip body of a few kilobytes that decodes past the cap fails
// just like a plain one.
TEST_F(HttpClient, BodyCapOnDecodedBytes) {
  for (bool gzip : {false, true}) {
    const std::string suffix = gzip ? "-gz" : "";
    // The limit is inclusive: a body of exactly 5242880 bytes is delivered, and one byte more
    // fails. The suffix keeps the plain and gzip answers under separate URLs.
    server.set(url("/at-cap" + suffix), gz(http_test::json_answer(std::string(cap, ' ')), gzip));
    server.set(url("/over-cap" + suffix),
               gz(http_test::json_answer(std::string(cap + 1, ' ')), gzip));

    const http::Response at = response(http::get(url("/at-cap" + suffix), direct()));
    EXPECT_EQ(at.body.size(), cap) << suffix;

    const http::Failure over = failure(http::get(url("/over-cap" + suffix), direct()));
    EXPECT_EQ(over.kind, http::Failure::Kind::TooLarge) << suffix;
    EXPECT_EQ(over.message, "response body exceeds 5242880 bytes");
    // The headers arrive before the body outgrows the limit, so the failure still carries them.
    // The assertion must be fatal because the next lines dereference the optional.
    ASSERT_TRUE(over.head.has_value());
    EXPECT_EQ(over.head->status, 200);
    EXPECT_EQ(over.head->content_type, "application/json");
  }
  // Backs up the gzip case: the compressed body stays far below the cap, so a limit on received
  // bytes would have let it through.
  EXPECT_LT(http_test::gzip_compress(std::string(cap + 1, ' ')).size(), 40'000u);
}

TEST_F(HttpClient, SmallCapFromTheAgent) {
  server.set(url("/ten"), http_test::json_answer("0123456789"));
  http::Agent agent = direct();
  agent.max_body_bytes = 10;
  EXPECT_EQ(response(http::get(url("/ten"), agent)).body, "0123456789");
  agent.max_body_bytes = 9;
  EXPECT_EQ(failure(http::get(url("/ten"), agent)).kind, http::Failure::Kind::TooLarge);
  // Zero is a real limit of no bytes, not a way to switch the cap off, so the ten-byte body is
  // refused.
  agent.max_body_bytes = 0;
  EXPECT_EQ(failure(http::get(url("/ten"), agent)).kind, http::Failure::Kind::TooLarge);
}

TEST_F(HttpClient, StallingServerTimesOut) {
  server.set(url("/stall"), CannedAnswer{}.stalled());
  // 0 ms must not mean "no limit", as it would to libcurl.
  for (std::chrono::milliseconds limit : {300ms, 0ms}) {
    http::Agent agent = direct();
    agent.total_timeout = limit;
    const auto start = std::chrono::steady_clock::now();
    const http::Failure f = failure(http::get(url("/stall"), agent));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.kind, http::Failure::Kind::Transport);
    // Under load the 1 ms deadline can expire while the name is still being resolved, which
    // libcurl words as "... with timeout after 0 ms": either way the deadline ended the call.
    EXPECT_TRUE(f.message.find("timed out") != std::string::npos ||
                f.message.find("timeout") != std::string::npos)
        << f.message;
    // The server stalls before sending a status line, so there is no head to report, unlike in the
    // cut-short body test below.
    EXPECT_FALSE(f.head.has_value());
    // Well under the 10 s that direct() sets, so it was the limit given here that ended the call.
    EXPECT_LT(took, 5s);
  }
}

TEST_F(HttpClient, BodyCutShortIsATransportFailureWithItsHead) {
  server.set(url("/short"),
             CannedAnswer{}.with_content_type("text/plain").with_body("{}").truncated());
  const http::Failure f = failure(http::get(url("/short"), direct()));
  EXPECT_EQ(f.kind, http::Failure::Kind::Transport);
  EXPECT_FALSE(f.message.empty());
  ASSERT_TRUE(f.head.has_value());
  EXPECT_EQ(f.head->status, 200);
  EXPECT_EQ(f.head->content_type, "text/plain");
}

TEST_F(HttpClient, ConnectionRefusedIsATransportFailure) {
  // A port that was free a moment ago and has no listener.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Zero initialisation leaves sin_port at 0, which makes bind() pick a free port. getsockname()
  // then writes that port back into the same struct, where the target URL reads it.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(fd);
  const std::string target = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  const http::Failure f = failure(http::get(target, direct()));
  EXPECT_EQ(f.kind, http::Failure::Kind::Transport);
  EXPECT_FALSE(f.message.empty());
}

TEST_F(HttpClient, ExplicitProxyGetsAbsoluteFormRequests) {
  // The made-up host is never looked up: the client hands the whole URL to the proxy, and the
  // server finds the answer under that URL.
  server.set("http://schemas.test/a.json", http_test::json_answer(R"({"type":"string"})"));
  const http::Response r = response(http::get("http://schemas.test/a.json", through_server()));
  EXPECT_EQ(r.head.status, 200);
  EXPECT_EQ(r.body, R"({"type":"string"})");
  const std::vector<http_test::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "http://schemas.test/a.json");
  EXPECT_EQ(server.count("http://schemas.test/a.json"), 1u);
}

TEST_F(HttpClient, EnvironmentProxyIsUsedAndNoProxyHonoured) {
  // The target is the server itself, so both roads lead to it; the peer check (on) tells them
  // apart: through the proxy it does not apply, direct it refuses 127.0.0.1.
  server.set(url("/a.json"), http_test::json_answer("{}"));
  const std::string proxy = server.origin();
  // Builds a fake environment. The returned lambda holds its own copies of both strings, because
  // the no_proxy parameter is gone by the time the client calls it. Names other than HTTP_PROXY
  // and no_proxy look unset.
  auto environment = [proxy](std::optional<std::string> no_proxy) -> http::Environment {
    return [proxy, no_proxy](std::string_view name) -> std::optional<std::string> {
      if (name == "HTTP_PROXY") {
        return proxy;
      }
      if (name == "no_proxy") {
        return no_proxy;
      }
      return std::nullopt;
    };
  };
  http::Agent agent;
  agent.environment = environment(std::nullopt);
  EXPECT_EQ(response(http::get(url("/a.json"), agent)).body, "{}");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, url("/a.json")); // absolute form: it was proxied

  agent.environment = environment("localhost,127.0.0.1");
  EXPECT_EQ(failure(http::get(url("/a.json"), agent)).kind, http::Failure::Kind::PeerRefused);
  // Still the one request from the proxied download: the refused connection never got as far as
  // sending one.
  EXPECT_EQ(server.requests().size(), 1u);
}

// The default agent reads the real process environment (and libcurl never does on its own:
// with no variable set, the same download goes direct).
TEST_F(HttpClient, DefaultAgentReadsTheProcessEnvironment) {
  server.set("http://schemas.test/a.json", http_test::json_answer("{}"));
  // The value is copied because setenv() may invalidate the pointer from getenv(). had_all tells
  // an unset variable from one set to an empty string, so each is restored as it was.
  const std::string saved_all = std::getenv("ALL_PROXY") != nullptr ? std::getenv("ALL_PROXY") : "";
  const bool had_all = std::getenv("ALL_PROXY") != nullptr;
  ASSERT_EQ(setenv("ALL_PROXY", server.origin().c_str(), 1), 0);
  const http::Result r = http::get("http://schemas.test/a.json", http::Agent{});
  if (had_all) {
    setenv("ALL_PROXY", saved_all.c_str(), 1);
  } else {
    unsetenv("ALL_PROXY");
  }
  // Checked only after the variable is restored, so the changed environment covers nothing but the
  // download itself.
  EXPECT_EQ(response(r).body, "{}");
  EXPECT_EQ(server.count("http://schemas.test/a.json"), 1u);
}

TEST_F(HttpClient, HttpsThroughTheServerFailsCleanlyOnConnect) {
  const auto start = std::chrono::steady_clock::now();
  const http::Failure f =
      failure(http::get("https://www.schemas.test/api/json/catalog.json", through_server()));
  EXPECT_EQ(f.kind, http::Failure::Kind::Transport);
  // For https the client first asks the proxy for a tunnel with CONNECT, and the test server
  // answers 403. That status belongs to the proxy, not the target, so it shows up in the message
  // while head stays empty.
  EXPECT_NE(f.message.find("403"), std::string::npos) << f.message;
  EXPECT_FALSE(f.head.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  const std::vector<http_test::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
}

TEST_F(HttpClient, PeerCheckRefusesDirectLocalConnections) {
  server.set(url("/a.json"), http_test::json_answer("{}"));
  http::Agent agent = direct();
  agent.refuse_local_peers = true;
  const http::Failure f = failure(http::get(url("/a.json"), agent));
  EXPECT_EQ(f.kind, http::Failure::Kind::PeerRefused);
  EXPECT_EQ(f.message, "connection to local or private address 127.0.0.1 refused");

  // A name that resolves to a loopback address is caught the same way.
  const std::string by_name = "http://localhost:" + std::to_string(server.port()) + "/a.json";
  EXPECT_EQ(failure(http::get(by_name, agent)).kind, http::Failure::Kind::PeerRefused);
  // Must come before the downloads below, which do reach the server. Zero here shows that both
  // refusals happened before any request was sent.
  EXPECT_EQ(server.requests().size(), 0u);

  // Through a proxy on 127.0.0.1 the check does not apply: the proxy is the only peer.
  server.set("http://schemas.test/a.json", http_test::json_answer("{}"));
  EXPECT_TRUE(through_server().refuse_local_peers);
  EXPECT_EQ(response(http::get("http://schemas.test/a.json", through_server())).body, "{}");
  // And with the check turned off, direct works.
  EXPECT_EQ(response(http::get(url("/a.json"), direct())).body, "{}");
}

TEST_F(HttpClient, InvalidExplicitProxyMeansDirect) {
  server.set(url("/a.json"), http_test::json_answer("{}"));
  http::Agent agent = direct();
  agent.proxy = "ftp://nowhere";
  EXPECT_EQ(response(http::get(url("/a.json"), agent)).body, "{}");
  // The path-only target shows that the request went direct, since a proxied one would carry the
  // full URL. The agent's null environment offers no other proxy to fall back on.
  EXPECT_EQ(server.requests().at(0).target, "/a.json");
}

TEST_F(HttpClient, ParallelDownloads) {
  std::map<int, std::string> bodies;
  for (int i = 0; i < 8; ++i) {
    // Each body has its own length and letter, for example 1003 times 'd' for i = 3, so an answer
    // mixed up between threads would show. Even numbers are sent as gzip.
    bodies[i] = std::string(1000 + i, static_cast<char>('a' + i));
    server.set(url("/p" + std::to_string(i)), gz(http_test::json_answer(bodies[i]), i % 2 == 0));
  }
  // Sized before the threads start, so each one writes only its own element and no lock is needed.
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop changes it while threads run. The references stay
    // valid since all threads are joined before the test ends.
    threads.emplace_back([&, i] {
      const http::Result r = http::get(url("/p" + std::to_string(i)), direct());
      // A failed download leaves its slot empty, which the comparison after the joins reports.
      if (r) {
        got[i] = r->body;
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(got[i], bodies[i]) << i;
  }
}

} // namespace
