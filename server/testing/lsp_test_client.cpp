/*
 * Runs a language server as a child process and talks to it over two pipes with Content-Length
 * framed JSON. Bytes read from the child collect in one buffer, from which whole frames are cut
 * and parsed. Waits that look for a particular message set the others aside in a pending list and
 * search that list first next time, whereas reading the next message directly bypasses it. Reads
 * happen only inside these calls, with no background thread. Shutdown closes the child's input,
 * then waits for it to exit and kills it if it takes too long.
 */
#include "lsp_test_client.hpp"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace {

// This process's environment without any proxy or no-proxy variable, plus ALL_PROXY naming the
// offline proxy: whatever the settings say, the server's downloads stay on this machine.
std::vector<std::string> offline_environment() {
  // The "=" is part of each prefix, so a variable whose name merely starts the same way is kept.
  static constexpr std::string_view dropped[] = {
      "ALL_PROXY=",  "all_proxy=",  "HTTPS_PROXY=", "https_proxy=",
      "HTTP_PROXY=", "http_proxy=", "NO_PROXY=",    "no_proxy="};
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    bool drop = false;
    for (auto prefix : dropped)
      drop = drop || text.substr(0, prefix.size()) == prefix;
    if (!drop)
      result.emplace_back(text);
  }
  result.push_back(std::string("ALL_PROXY=") + TestClient::offline_proxy);
  return result;
}

// Writes all of `bytes` to `fd`, or as much as it takes before an error.
void write_all(int fd, const std::string& bytes) {
  // A pipe may accept only part of the bytes, so the rest is retried from `done`. An error ends
  // the loop without telling the caller.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace

TestClient::TestClient(const std::string& binary) {
  int to_child[2];
  int from_child[2];
  // O_CLOEXEC closes the child's spare pipe ends at exec, while the copies dup2 makes on 0 and 1
  // stay open. If the child kept the write end of its own stdin, it would never see end of input.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // Built before the fork: the child of a process with threads (a test's HTTP server) may only
  // make async-signal-safe calls before exec, so no allocation there.
  std::vector<std::string> environment = offline_environment();
  // These pointers refer to the strings in `environment`, which must stay alive and unchanged
  // until the exec.
  std::vector<char*> envp;
  for (auto& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  // A binary that cannot be started does not make the constructor throw: the child exits with 127,
  // which wait_exit() then reports.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::execve(binary.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  // Applies to the whole process. Writing to a server that has already ended then fails with an
  // error instead of killing the test.
  std::signal(SIGPIPE, SIG_IGN);
}

TestClient::~TestClient() {
  // End of input comes first, giving the server the chance to finish by itself before the wait
  // below runs out.
  close_input();
  if (out_ >= 0)
    ::close(out_);
  // Skipped once the child has been reaped, because its process id may by then belong to another
  // process.
  if (!exited_)
    wait_exit(std::chrono::seconds(10));
}

void TestClient::send_raw(const std::string& bytes) { write_all(in_, bytes); }

// The length counts bytes, not characters: {"a":1} gives "Content-Length: 7", and a two-byte UTF-8
// letter counts as two.
std::string TestClient::frame(const json& message) {
  std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string TestClient::notification_frame(const std::string& method, json params) {
  json m{{"jsonrpc", "2.0"}, {"method", method}};
  // Null stands for "no params", so the key is left out rather than sent as null.
  if (!params.is_null())
    m["params"] = std::move(params);
  return frame(m);
}

void TestClient::send(const json& message) { send_raw(frame(message)); }

// Returns without waiting. The caller picks the id and passes the same one to response().
void TestClient::request(int id, const std::string& method, json params) {
  json m{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null())
    m["params"] = std::move(params);
  send(m);
}

void TestClient::notify(const std::string& method, json params) {
  send_raw(notification_frame(method, std::move(params)));
}

json TestClient::offline_options() {
  return json{{"schemaStore", false}, {"httpProxy", offline_proxy}};
}

json TestClient::handshake(json initialization_options) {
  if (!initialization_options.is_object())
    return handshake_exact(std::move(initialization_options));
  json options = offline_options();
  // Only top-level keys are merged: a nested object given by the test replaces the whole default
  // value.
  for (auto& [key, value] : initialization_options.items())
    options[key] = value;
  return handshake_exact(std::move(options));
}

json TestClient::handshake_exact(json initialization_options) {
  json params = json::object();
  params["capabilities"] = client_capabilities;
  if (!initialization_options.is_null())
    params["initializationOptions"] = std::move(initialization_options);
  // The handshake takes id 0, so a test's own requests are easier to tell apart with other ids.
  request(0, "initialize", std::move(params));
  auto answer = response(0);
  // Sent even when no answer came within the default timeout; the caller then gets a null value.
  notify("initialized", json::object());
  return answer ? *answer : json();
}

std::optional<json> TestClient::next(std::chrono::milliseconds timeout) {
  auto body = next_body(timeout);
  if (!body)
    return std::nullopt;
  // A body that is not valid JSON makes this throw, unlike a timeout, which yields nothing.
  return json::parse(*body);
}

// Tries the buffer before reading, so a frame that is already complete is returned even with a
// timeout of zero.
std::optional<std::string> TestClient::next_body(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // A whole frame in the buffer?
    auto header_end = buffer_.find("\r\n\r\n");
    if (header_end != std::string::npos) {
      // A match beyond the header's end would lie in the body, so it counts as missing.
      auto at = buffer_.find("Content-Length: ");
      if (at == std::string::npos || at > header_end)
        throw std::runtime_error("frame without Content-Length: " + buffer_.substr(0, 200));
      // Read in place: a copy of the buffer per read would make a large body quadratic.
      std::size_t length = 0;
      // 16 is the length of "Content-Length: ". Parsing stops at the first character that is not a
      // digit, such as the carriage return.
      const char* digits = buffer_.data() + at + 16;
      if (std::from_chars(digits, buffer_.data() + header_end, length).ec != std::errc())
        throw std::runtime_error("unreadable Content-Length: " + buffer_.substr(0, 200));
      // With "Content-Length: 7" the header ends at 17, the body starts at 21, and 28 bytes must
      // be present. Until then the loop goes on reading.
      if (buffer_.size() >= header_end + 4 + length) {
        auto body = buffer_.substr(header_end + 4, length);
        // Only this frame is removed; bytes of following frames stay for the next call.
        buffer_.erase(0, header_end + 4 + length);
        return body;
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than one millisecond left already counts as expired.
    if (left.count() <= 0 || out_ < 0)
      return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    char chunk[65536];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    // Covers end of output as well as errors. Part of a frame read so far stays in the buffer.
    if (n <= 0)
      return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void TestClient::warm_input(std::size_t bytes) {
  const std::size_t held = buffer_.size();
  buffer_.resize(held + bytes); // writes every page of the room
  // Shrinking keeps the capacity, so the buffered bytes are unchanged and later appends fit
  // without a new allocation.
  buffer_.resize(held);
  // Written and freed: the body's copy takes this block again.
  std::string copy(bytes, '\0');
  // The pages must really be written: the block escapes, so neither goes unmade.
  asm volatile("" : : "r"(copy.data()) : "memory");
}

void TestClient::warm_output(const std::string& bytes) {
  // A file in memory that is never linked: the system copies every byte in, then frees it all.
  const int fd = ::memfd_create("warm_output", MFD_CLOEXEC);
  // Warming only affects timing, so a failure here is simply ignored.
  if (fd < 0)
    return;
  write_all(fd, bytes);
  ::close(fd);
}

std::optional<json> TestClient::wait_for(const std::function<bool(const json&)>& match,
                                         std::chrono::milliseconds timeout) {
  // Looks at set-aside messages before the clock matters, so a match among them is found even with
  // a zero timeout.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (match(*it)) {
      json found = std::move(*it);
      pending_.erase(it);
      return found;
    }
  }
  // One deadline covers all the reads, so a steady stream of other messages cannot prolong the
  // wait.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return std::nullopt;
    auto message = next(left);
    if (!message)
      return std::nullopt;
    if (match(*message))
      return message;
    pending_.push_back(std::move(*message));
  }
}

std::optional<json> TestClient::response(int id) {
  // Requests sent by the server also carry an id, possibly the same one; having no "method" is
  // what marks an answer. Error answers match too.
  return wait_for(
      [id](const json& m) { return !m.contains("method") && m.contains("id") && m["id"] == id; });
}

std::optional<json> TestClient::diagnostics(const std::string& uri) {
  auto m = wait_for([&](const json& m) {
    // The default value lets answers, which have no "method", fail the test quietly, and "params"
    // is looked at only once the method fits.
    return m.value("method", "") == "textDocument/publishDiagnostics" &&
           m["params"].value("uri", "") == uri;
  });
  if (!m)
    return std::nullopt;
  return (*m)["params"];
}

void TestClient::close_input() {
  if (in_ >= 0)
    ::close(in_);
  // The reset makes a second call harmless, as when a test closes the input and the destructor
  // does so again.
  in_ = -1;
}

// Checks every 2 ms without blocking. A timeout of zero skips the checks and kills the child
// straight away.
int TestClient::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // Death by a signal is reported the way shells do: signal 11 gives 128 + 11 = 139.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::usleep(2000);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  exited_ = true;
  return -1;
}

json did_open(const std::string& uri, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "yaml"}, {"version", 1}, {"text", text}}}};
}

// Each text becomes a change without a range, which replaces the whole document, so the last one
// is what remains. The version is 2 on every call.
json did_change(const std::string& uri, const std::vector<std::string>& texts) {
  json changes = json::array();
  for (const auto& t : texts)
    changes.push_back({{"text", t}});
  return {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}};
}

json did_close(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }

} // namespace e2e
