// A small LSP client for end-to-end tests and the replay benchmark: starts the real kavex_yaml over
// pipes, sends framed messages, and reads the server's messages one at a time with a deadline, so a
// test can wait for "the publishDiagnostics of this URI" or "the answer to request 3".
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

using nlohmann::json;

class TestClient {
public:
  /// Starts `binary` with pipes for stdin and stdout (stderr is inherited). The child's proxy
  /// variables are replaced: ALL_PROXY is `offline_proxy` and every other proxy and no-proxy
  /// variable is removed, so even a server whose settings name no proxy (a refused or replaced
  /// configuration) downloads nothing from outside.
  explicit TestClient(const std::string& binary);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  /// Writes raw bytes / one framed message to the server's stdin.
  void send_raw(const std::string& bytes);
  void send(const json& message);
  /// The bytes `send` writes for `message` (header and body), for a benchmark that must not
  /// time the writing of a large message's JSON.
  static std::string frame(const json& message);
  /// The bytes `notify` writes.
  static std::string notification_frame(const std::string& method, json params);
  void request(int id, const std::string& method, json params = nullptr);
  void notify(const std::string& method, json params = nullptr);
  /// `initialize`, waits for its answer, then `initialized`. Returns the answer. Tests must
  /// never leave the machine, so the options are the offline ones (`offline_options`) with the
  /// test's own object laid over them: a key the test sets wins. Options that are no object
  /// (null, an array, a string) are sent exactly as given; the child's proxy environment
  /// (see the constructor) still keeps it offline.
  json handshake(json initialization_options = json::object());
  /// `handshake` with exactly these options (null: none at all).
  json handshake_exact(json initialization_options);
  /// The "capabilities" the next handshake sends (an empty object unless a test sets it).
  json client_capabilities = json::object();

  /// The settings that keep a server offline: no schema catalog, and every download through a
  /// loopback proxy address nobody listens on (refused at once).
  static json offline_options();
  /// That proxy address; also put into the child's ALL_PROXY.
  static constexpr const char* offline_proxy = "http://127.0.0.1:1";

  /// The next message from the server, or none when the deadline passes or stdout ends.
  std::optional<json> next(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// The same as the raw message body, unparsed (a benchmark must not time its own parsing).
  std::optional<std::string>
  next_body(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Brings in the memory for messages of up to `bytes` from the server before they come: the
  /// read buffer's room, and as much freed memory for the body copied out of it. A benchmark
  /// calls it before the first large answer it times, which would otherwise also time this
  /// process touching fresh pages for it (later answers reuse the memory of earlier ones).
  void warm_input(std::size_t bytes);
  /// Has the system read `bytes` (a frame about to be sent) once. The first copy of a fresh
  /// buffer out of this process costs the system about twice what a later one does; a
  /// benchmark calls it on a frame it is about to time, whose sending would otherwise also time
  /// this process's side of that copy.
  static void warm_output(const std::string& bytes);
  /// The first message that satisfies `match`: messages passed over earlier are looked at first
  /// (in arrival order), then new ones are read; those passed over stay pending for later waits.
  std::optional<json> wait_for(const std::function<bool(const json&)>& match,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// The answer to request `id`.
  std::optional<json> response(int id);
  /// The next publishDiagnostics params for `uri`.
  std::optional<json> diagnostics(const std::string& uri);

  /// Closes the server's stdin (end of input).
  void close_input();
  /// The exit status, or -1 when the process has not ended within `timeout` (then it is killed).
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  /// Messages read but not yet taken by a wait.
  const std::vector<json>& pending() const { return pending_; }
  pid_t pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::vector<json> pending_;
  bool exited_ = false;
};

/// Messages for didOpen/didChange/didClose of `uri`.
json did_open(const std::string& uri, const std::string& text);
json did_change(const std::string& uri, const std::vector<std::string>& texts);
json did_close(const std::string& uri);

} // namespace e2e
