// The server core driven in-process with a fake method table: protocol states, error answers,
// the job limits and back-pressure, cancellation, exit, end of input and the client handle.
#include "fake_peer.hpp"

#include "lsp/limits.hpp"
#include "lsp/runtime.hpp"
#include "lsp/typed_methods.hpp"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using lsp::ProtocolState;
using nlohmann::json;

namespace {

// What the fake handlers record, and the gates that hold slow jobs until the test opens them.
struct Recorder {
  std::vector<int> started;
  std::vector<int> finished;
  int active = 0;
  int max_active = 0;
  std::vector<std::string> notes;
  std::map<int, std::shared_ptr<asio::steady_timer>> gates;
};

struct Echo {
  int x = 0;
};

lsp::Decoded<Echo> decode_echo(const json& params) {
  auto it = params.find("x");
  if (!params.is_object() || it == params.end() || !it->is_number_integer())
    return lsp::DecodeError{"missing field `x`"};
  return Echo{it->get<int>()};
}

asio::awaitable<json> slow(Recorder& r, asio::io_context& io, int n) {
  r.started.push_back(n);
  r.max_active = std::max(r.max_active, ++r.active);
  auto gate = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
  r.gates[n] = gate;
  asio::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  co_await gate->async_wait(token);
  --r.active;
  r.gates.erase(n);
  if (ec && ec != asio::error::operation_aborted)
    co_return json("error");
  r.finished.push_back(n);
  co_return json(n);
}

asio::awaitable<json> sleepy(Recorder& r, asio::io_context& io, int n) {
  r.started.push_back(n);
  r.max_active = std::max(r.max_active, ++r.active);
  asio::steady_timer timer(io, std::chrono::milliseconds(5));
  co_await timer.async_wait(asio::use_awaitable);
  --r.active;
  r.finished.push_back(n);
  co_return json(n);
}

class ServerTest : public ::testing::Test {
protected:
  ServerTest()
      : source(io), server(io, source, [this](std::string text, lsp::MessageKind) {
          written.push_back(text);
        }) {}

  ~ServerTest() override { pool.join(); }

  // A fake method table in the shape the real one has: one line per method.
  lsp::MethodTable methods() {
    lsp::MethodTable t;
    lsp::Client client = server.client();
    lsp::Runtime runtime(io, pool);
    Recorder& r = rec;
    asio::io_context& ctx = io;
    lsp::add_request(
        t, "initialize", decode_echo, [&r, &ctx, this](Echo e) -> asio::awaitable<json> {
          if (e.x > 0) {
            auto job = slow(r, ctx, e.x); // holds `initialize` open until the gate opens
            co_await std::move(job);
          }
          lsp::Client own = server.client();
          auto asking = own.send_request(std::string("window/fromInitialize"), json());
          auto answer = co_await std::move(asking);
          co_return json{{"capabilities", json::object()}, {"refused", !answer.has_value()}};
        });
    lsp::add_request(t, "shutdown", []() -> asio::awaitable<json> { co_return nullptr; });
    lsp::add_request(t, "slow", decode_echo, [&r, &ctx](Echo e) { return slow(r, ctx, e.x); });
    lsp::add_request(t, "sleepy", decode_echo, [&r, &ctx](Echo e) { return sleepy(r, ctx, e.x); });
    lsp::add_request(t, "echo", decode_echo, [](Echo e) -> asio::awaitable<json> {
      co_return json{{"x", e.x}};
    });
    // Answers JSON text written ahead, or (for a negative x) a JSON value.
    lsp::add_request(t, "written", decode_echo, [](Echo e) -> asio::awaitable<lsp::Result> {
      if (e.x < 0)
        co_return json{{"x", e.x}};
      co_return lsp::JsonText::written("{\"x\" : " + std::to_string(e.x) + ".0}");
    });
    lsp::add_request(t, "throws", []() -> asio::awaitable<json> {
      throw std::runtime_error("boom");
      co_return nullptr;
    });
    lsp::add_request(t, "blocking", decode_echo,
                     [runtime, client](Echo e) -> asio::awaitable<json> {
                       // A void function, with a notification sent from the pool thread itself.
                       auto notify_from_pool = runtime.run_blocking(
                           [client, x = e.x] { client.send_notification("fromPool", json(x)); });
                       co_await std::move(notify_from_pool);
                       auto work = runtime.run_blocking([x = e.x] {
                         if (x < 0)
                           throw std::runtime_error("negative");
                         return std::make_unique<int>(x * 2); // results need not be copyable
                       });
                       std::unique_ptr<int> doubled = co_await std::move(work);
                       co_return json(*doubled);
                     });
    lsp::add_request(t, "ask", [client]() -> asio::awaitable<json> {
      json params{{"registrations", json::array()}};
      auto asking =
          client.send_request(std::string("client/registerCapability"), std::move(params));
      auto answer = co_await std::move(asking);
      if (answer)
        co_return json{{"result", *answer}};
      const auto& error = answer.error();
      co_return json{{"code", error.code}, {"message", error.message}};
    });
    lsp::add_notification(
        t, "note",
        [](const json& params) -> lsp::Decoded<std::string> {
          if (!params.is_string())
            return lsp::DecodeError{"not a string"};
          return params.get<std::string>();
        },
        [&r, client](std::string text) -> asio::awaitable<void> {
          r.notes.push_back(text);
          client.send_notification("echo/note", json(text));
          co_return;
        });
    // Diagnostics for params.uri padded to params.size bytes, in the text form the backend
    // uses; params.log adds a log message after them.
    lsp::add_notification(
        t, "publish", [](const json& params) -> lsp::Decoded<json> { return params; },
        [client](json params) -> asio::awaitable<void> {
          constexpr std::string_view method = "textDocument/publishDiagnostics";
          std::string text = lsp::Client::notification_head(method);
          text += "{\"diagnostics\":[\"";
          text += params.value("tag", std::string());
          text.append(params.value("size", std::size_t{0}), '.');
          text += "\"],\"uri\":";
          text += json(params.value("uri", "")).dump();
          text += '}';
          client.send_notification_text(method, std::move(text));
          if (params.contains("log"))
            client.send_notification("window/logMessage", params["log"]);
          co_return;
        });
    lsp::add_notification(t, "noteThrows", [&r]() -> asio::awaitable<void> {
      r.notes.push_back("before throw");
      throw std::runtime_error("boom");
      co_return;
    });
    return t;
  }

  void start() {
    server.start(methods(), [this] { done = true; });
    run();
  }

  void run() {
    io.restart();
    while (io.poll() > 0) {
    }
  }

  // Runs until serving ends, timers included; fails instead of hanging.
  void run_to_end() {
    io.restart();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      io.run_for(std::chrono::milliseconds(10));
      io.restart();
    }
    ASSERT_TRUE(done);
  }

  void send(const json& message) { source.push(message.dump()); }
  void request(json id, const std::string& method, json params = nullptr) {
    json m{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"method", method}};
    if (!params.is_null())
      m["params"] = std::move(params);
    send(m);
  }
  void notify(const std::string& method, json params = nullptr) {
    json m{{"jsonrpc", "2.0"}, {"method", method}};
    if (!params.is_null())
      m["params"] = std::move(params);
    send(m);
  }
  void cancel(json id) { notify("$/cancelRequest", json{{"id", std::move(id)}}); }
  void initialize() {
    request(0, "initialize", json{{"x", 0}});
    run();
    ASSERT_EQ(server.state(), ProtocolState::initialized);
    written.clear();
  }
  void open_gate(int n) {
    ASSERT_TRUE(rec.gates.count(n)) << "job " << n << " is not waiting";
    rec.gates[n]->cancel();
    run();
  }

  std::vector<json> take() {
    std::vector<json> out;
    for (auto& text : written)
      out.push_back(json::parse(text));
    written.clear();
    return out;
  }
  static json error(json id, int code, const std::string& message) {
    return json{{"jsonrpc", "2.0"},
                {"id", std::move(id)},
                {"error", {{"code", code}, {"message", message}}}};
  }
  static json result(json id, json value) {
    return json{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"result", std::move(value)}};
  }
  // All answers for one id among `messages`.
  static std::vector<json> answers_for(const std::vector<json>& messages, const json& id) {
    std::vector<json> out;
    for (const auto& m : messages)
      if (m.contains("id") && m["id"] == id && !m.contains("method"))
        out.push_back(m);
    return out;
  }

  asio::io_context io;
  asio::thread_pool pool{2};
  lsp_test::ScriptedSource source;
  std::vector<std::string> written;
  Recorder rec;
  lsp::Server server;
  bool done = false;
};

TEST_F(ServerTest, LifecycleStates) {
  start();
  request(1, "echo", json{{"x", 1}});
  notify("note", json("dropped before initialize"));
  request(2, "initialize", json{{"x", 0}});
  request(3, "initialize", json{{"x", 0}});
  request(4, "echo", json{{"x", 4}});
  request(5, "shutdown");
  request(6, "echo", json{{"x", 6}});
  notify("note", json("dropped after shutdown"));
  run();
  EXPECT_EQ(take(), (std::vector<json>{
                        error(1, -32002, "Server not initialized"),
                        result(2, json{{"capabilities", json::object()}, {"refused", true}}),
                        error(3, -32600, "Invalid request"),
                        result(4, json{{"x", 4}}),
                        result(5, nullptr),
                        error(6, -32600, "Invalid request"),
                    }));
  EXPECT_TRUE(rec.notes.empty());
  EXPECT_EQ(server.state(), ProtocolState::shut_down);
  notify("exit");
  run();
  EXPECT_EQ(server.state(), ProtocolState::exited);
  EXPECT_TRUE(done);
  EXPECT_TRUE(take().empty());
}

// A handler's written text reaches the client byte for byte inside the response's envelope (the
// spacing and the "5.0" a JSON dump would change); a value from the same handler is dumped.
TEST_F(ServerTest, AWrittenResultGoesOutAsWritten) {
  start();
  initialize();
  request(1, "written", json{{"x", 5}});
  request(2, "written", json{{"x", -1}});
  run();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], R"({"id":1,"jsonrpc":"2.0","result":{"x" : 5.0}})");
  EXPECT_EQ(written[1], R"({"id":2,"jsonrpc":"2.0","result":{"x":-1}})");
}

TEST_F(ServerTest, ErrorAnswersOfTheFramework) {
  start();
  initialize();
  source.push(std::string("{\"jsonrpc\":"));
  source.push(std::string(600, '[') + std::string(600, ']'));
  source.push(std::string("[]"));
  source.push(std::string(R"({"jsonrpc":"2.0","id":1.5,"method":"echo"})"));
  request(1, "textDocument/signatureHelp", json::object());
  request(2, "echo");
  request(3, "echo", json{{"y", 1}});
  request("s", "echo", json{{"x", 3}});
  request(4, "throws");
  notify("unknown/notification", json::object());
  notify("note");          // missing params: dropped
  notify("note", json(5)); // undecodable: dropped
  notify("noteThrows");
  notify("note", json("still served"));
  run();
  EXPECT_EQ(take(),
            (std::vector<json>{
                error(nullptr, -32700, "Parse error"),
                error(nullptr, -32700, "Parse error"),
                error(nullptr, -32600, "Invalid request"),
                error(nullptr, -32600, "Invalid request"),
                error(1, -32601, "Method not found"),
                error(2, -32602, "Missing params field"),
                error(3, -32602, "missing field `x`"),
                result("s", json{{"x", 3}}),
                error(4, -32603, "Internal error"),
                // A notification has no answer: its failure is said in the client's log.
                json{{"jsonrpc", "2.0"},
                     {"method", "window/logMessage"},
                     {"params", {{"type", 1}, {"message", "noteThrows failed: boom"}}}},
                json{{"jsonrpc", "2.0"}, {"method", "echo/note"}, {"params", "still served"}},
            }));
  EXPECT_EQ(rec.notes, (std::vector<std::string>{"before throw", "still served"}));
}

TEST_F(ServerTest, MissingOrBadInitializeParamsLeaveTheServerUninitialized) {
  start();
  request(1, "initialize");
  request(2, "initialize", json{{"x", "no"}});
  run();
  EXPECT_EQ(take(), (std::vector<json>{error(1, -32602, "Missing params field"),
                                       error(2, -32602, "missing field `x`")}));
  EXPECT_EQ(server.state(), ProtocolState::uninitialized);
  initialize();
}

TEST_F(ServerTest, ReadingWaitsWhileInitializeIsHandled) {
  start();
  request(1, "initialize", json{{"x", 7}}); // waits at gate 7
  request(2, "echo", json{{"x", 2}});
  run();
  EXPECT_EQ(server.state(), ProtocolState::initializing);
  EXPECT_EQ(source.unread(), 1u);
  EXPECT_FALSE(source.asking());
  open_gate(7);
  EXPECT_EQ(take(), (std::vector<json>{
                        result(1, json{{"capabilities", json::object()}, {"refused", true}}),
                        result(2, json{{"x", 2}}),
                    }));
}

TEST_F(ServerTest, AtMostFourJobsStartInArrivalOrder) {
  start();
  initialize();
  for (int n = 1; n <= 9; ++n)
    request(n, "slow", json{{"x", n}});
  run();
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(server.jobs_in_progress(), 4u);
  EXPECT_EQ(server.jobs_queued(), 5u);
  // Answers leave as jobs finish, not in request order.
  open_gate(3);
  open_gate(1);
  EXPECT_EQ(take(), (std::vector<json>{result(3, 3), result(1, 1)}));
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  for (int n : {2, 4, 5, 6, 7, 8, 9})
    open_gate(n);
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(rec.max_active, 4);
  EXPECT_EQ(take().size(), 7u);
}

TEST_F(ServerTest, TimedJobsNeverExceedFour) {
  start();
  initialize();
  for (int n = 1; n <= 12; ++n)
    request(n, "sleepy", json{{"x", n}});
  source.push(lsp::EndOfInput{});
  run_to_end();
  EXPECT_EQ(rec.max_active, 4);
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(take().size(), 12u);
}

TEST_F(ServerTest, FullQueuePausesReading) {
  EXPECT_EQ(lsp::limits::max_jobs_in_progress, 4u);
  EXPECT_EQ(lsp::limits::max_queued_jobs, 100u);
  start();
  initialize();
  for (int n = 1; n <= 110; ++n)
    request(n, "slow", json{{"x", n}});
  run();
  EXPECT_EQ(server.jobs_in_progress(), 4u);
  EXPECT_EQ(server.jobs_queued(), 100u);
  EXPECT_EQ(source.unread(), 6u);
  EXPECT_FALSE(source.asking());
  // One job ends: one place frees up and exactly one more message is read.
  open_gate(1);
  EXPECT_EQ(server.jobs_in_progress(), 4u);
  EXPECT_EQ(server.jobs_queued(), 100u);
  EXPECT_EQ(source.unread(), 5u);
  EXPECT_FALSE(source.asking());
  // Draining everything reads the rest and then asks again.
  for (int n = 2; n <= 110; ++n)
    open_gate(n);
  EXPECT_EQ(source.unread(), 0u);
  EXPECT_TRUE(source.asking());
  EXPECT_EQ(rec.max_active, 4);
  EXPECT_EQ(take().size(), 110u);
}

TEST_F(ServerTest, CancelledRequestsAreAnsweredOnce) {
  start();
  initialize();
  for (int n = 1; n <= 6; ++n)
    request(n, "slow", json{{"x", n}});
  request("six", "slow", json{{"x", 60}});
  run();
  cancel(6);   // queued: never starts
  cancel(2);   // running: its wait is interrupted
  cancel("6"); // a string id is another id: nothing
  cancel(42);  // unknown: nothing
  cancel(2);   // already cancelled: nothing
  run();
  EXPECT_EQ(take(),
            (std::vector<json>{error(6, -32800, "Canceled"), error(2, -32800, "Canceled")}));
  // The cancelled running job freed its place, so job 5 started.
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4, 5}));
  for (int n : {1, 3, 4, 5, 60})
    open_gate(n);
  auto rest = take();
  EXPECT_TRUE(answers_for(rest, 6).empty());
  EXPECT_TRUE(answers_for(rest, 2).empty());
  EXPECT_EQ(answers_for(rest, "six"), (std::vector<json>{result("six", 60)}));
  EXPECT_EQ(rec.started, (std::vector<int>{1, 2, 3, 4, 5, 60}));
  EXPECT_EQ(rest.size(), 5u);
}

TEST_F(ServerTest, ExitCancelsEveryOpenRequestAndStops) {
  start();
  initialize();
  for (int n = 1; n <= 6; ++n)
    request(n, "slow", json{{"x", n}});
  notify("note", json("queued notification"));
  notify("exit");
  request(99, "echo", json{{"x", 1}}); // never read
  run();
  auto out = take();
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(answers_for(out, n), (std::vector<json>{error(n, -32800, "Canceled")})) << n;
  EXPECT_EQ(out.size(), 6u);
  EXPECT_TRUE(rec.notes.empty());
  EXPECT_TRUE(rec.gates.empty()); // the running jobs were stopped
  EXPECT_EQ(server.state(), ProtocolState::exited);
  EXPECT_TRUE(done);
  EXPECT_EQ(source.unread(), 1u);
  // The client handle is closed.
  server.client().send_notification("late", nullptr);
  run();
  EXPECT_TRUE(written.empty());
}

TEST_F(ServerTest, PipelinedShutdownAndExitStillAnswerShutdown) {
  start();
  initialize();
  request(1, "shutdown");
  request(2, "echo", json{{"x", 1}}); // after shutdown: refused at once
  notify("exit");
  run();
  auto out = take();
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(answers_for(out, 1), (std::vector<json>{result(1, nullptr)}));
  EXPECT_EQ(answers_for(out, 2), (std::vector<json>{error(2, -32600, "Invalid request")}));
  EXPECT_TRUE(done);
}

TEST_F(ServerTest, ExitBeforeInitializeStops) {
  start();
  notify("exit");
  run();
  EXPECT_TRUE(done);
  EXPECT_TRUE(written.empty());
}

TEST_F(ServerTest, EndOfInputLetsJobsFinishButDropsClientMessages) {
  start();
  initialize();
  request(1, "slow", json{{"x", 1}});
  request(2, "ask");
  source.push(lsp::EndOfInput{});
  run();
  EXPECT_FALSE(done);
  // The client request could not be answered any more.
  EXPECT_EQ(take(), (std::vector<json>{
                        json{{"jsonrpc", "2.0"},
                             {"id", 0},
                             {"method", "client/registerCapability"},
                             {"params", {{"registrations", json::array()}}}},
                        result(2, json{{"code", -32800}, {"message", "Canceled"}}),
                    }));
  server.client().send_notification("textDocument/publishDiagnostics", json::object());
  open_gate(1);
  EXPECT_EQ(take(), (std::vector<json>{result(1, 1)}));
  EXPECT_TRUE(done);
}

TEST_F(ServerTest, UnframableInputIsAParseErrorAndEndsServing) {
  start();
  initialize();
  source.push(lsp::FrameError::too_large);
  run();
  EXPECT_EQ(take(), (std::vector<json>{error(nullptr, -32700, "Parse error")}));
  EXPECT_TRUE(done);
  EXPECT_FALSE(source.asking());
}

TEST_F(ServerTest, ClientRequestsGetTheirAnswers) {
  start();
  initialize();
  request(1, "ask");
  request(2, "ask");
  run();
  auto sent = take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["id"], 0);
  EXPECT_EQ(sent[1]["id"], 1);
  send(json{{"jsonrpc", "2.0"}, {"id", 1}, {"error", {{"code", -32601}, {"message", "no"}}}});
  send(json{{"jsonrpc", "2.0"}, {"id", 99}, {"result", "nobody waits"}});
  send(json{{"jsonrpc", "2.0"}, {"id", "0"}, {"result", "a string id is not ours"}});
  send(json{{"jsonrpc", "2.0"}, {"id", 0}, {"result", nullptr}});
  send(json{{"jsonrpc", "2.0"}, {"id", 0}, {"result", "second answer ignored"}});
  run();
  EXPECT_EQ(take(), (std::vector<json>{
                        result(2, json{{"code", -32601}, {"message", "no"}}),
                        result(1, json{{"result", nullptr}}),
                    }));
}

TEST_F(ServerTest, CancellingAJobThatWaitsForTheClient) {
  start();
  initialize();
  request(1, "ask");
  run();
  take();
  cancel(1);
  run();
  EXPECT_EQ(take(), (std::vector<json>{error(1, -32800, "Canceled")}));
  send(json{{"jsonrpc", "2.0"}, {"id", 0}, {"result", nullptr}});
  run();
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(server.jobs_in_progress(), 0u);
}

TEST_F(ServerTest, BlockingWorkRunsOnThePool) {
  start();
  initialize();
  request(1, "blocking", json{{"x", 21}});
  request(2, "blocking", json{{"x", -1}});
  // Pool threads hand their results back through the io_context: run until two notifications
  // and two answers came.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (written.size() < 4 && std::chrono::steady_clock::now() < deadline) {
    io.restart();
    io.run_for(std::chrono::milliseconds(5));
  }
  run();
  auto out = take();
  EXPECT_EQ(out.size(), 4u);
  json from_pool{{"jsonrpc", "2.0"}, {"method", "fromPool"}, {"params", 21}};
  EXPECT_EQ(std::count(out.begin(), out.end(), from_pool), 1);
  EXPECT_EQ(answers_for(out, 1), (std::vector<json>{result(1, 42)}));
  EXPECT_EQ(answers_for(out, 2), (std::vector<json>{error(2, -32603, "Internal error")}));
}

TEST_F(ServerTest, EmptyInputWritesNothing) {
  start();
  source.push(lsp::EndOfInput{});
  run();
  EXPECT_TRUE(done);
  EXPECT_TRUE(written.empty());
}

// A client that reads slowly: with the output paced and nothing reported written, messages wait
// in the server. There a newer publishDiagnostics replaces the unsent one for its URI (in its
// place), other notifications stay in order, answers pass them all, and reading pauses once the
// waiting output passes its bound, resuming as the writer catches up. No timing: the writer is this
// test.
class PacedServerTest : public ServerTest {
protected:
  PacedServerTest() { server.pace_output(); }

  void publish(const std::string& uri, const std::string& tag, std::size_t size = 0,
               json log = nullptr) {
    json params{{"uri", uri}, {"tag", tag}, {"size", size}};
    if (!log.is_null())
      params["log"] = std::move(log);
    notify("publish", std::move(params));
  }
  // Reports everything handed over so far as written, until nothing more comes.
  std::vector<json> drain() {
    std::vector<json> out;
    std::size_t seen = 0;
    while (seen < written.size()) {
      for (; seen < written.size(); ++seen)
        report(written[seen].size());
      run();
    }
    for (auto& text : written)
      out.push_back(json::parse(text));
    written.clear();
    return out;
  }
  static std::string tag_of(const json& m) {
    if (m.value("method", "") != "textDocument/publishDiagnostics")
      return m.dump();
    return m["params"]["uri"].get<std::string>() + " " +
           m["params"]["diagnostics"][0].get<std::string>().substr(0, 2);
  }

  std::function<void(std::size_t)> report = server.written_callback();
};

TEST_F(PacedServerTest, UnsentDiagnosticsGiveWayToNewerOnesAndNothingElseIsDropped) {
  EXPECT_EQ(lsp::limits::output_window_bytes, std::size_t{1} << 20);
  start();
  initialize(); // its answer is handed over and never reported written: the client is stuck
  // Fills the window, so what follows has to wait.
  publish("file:///big.yaml", "b1", lsp::limits::output_window_bytes);
  for (int i = 0; i < 10; ++i)
    publish("file:///a.yaml", "a" + std::to_string(i), 0, i == 3 ? json("log 3") : json());
  request(1, "echo", json{{"x", 1}});
  publish("file:///b.yaml", "b1");
  publish("file:///b.yaml", "b2");
  publish("file:///big.yaml", "b2", lsp::limits::output_window_bytes);
  request(2, "echo", json{{"x", 2}});
  run();
  // The answers pass everything that waits; the client gets them after what is in flight.
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(json::parse(written[0]), result(1, json{{"x", 1}}));
  EXPECT_EQ(json::parse(written[1]), result(2, json{{"x", 2}}));
  // big (b2 in b1's place), a (a9 in a0's place), the log, b (b2 in b1's place).
  EXPECT_EQ(server.output_waiting(), 4u);

  report(lsp::limits::output_window_bytes + 100);
  run();
  std::vector<std::string> tags;
  for (const auto& m : drain())
    tags.push_back(tag_of(m));
  const json log{{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", "log 3"}};
  EXPECT_EQ(tags, (std::vector<std::string>{result(1, json{{"x", 1}}).dump(),
                                            result(2, json{{"x", 2}}).dump(), "file:///big.yaml b2",
                                            "file:///a.yaml a9", log.dump(), "file:///b.yaml b2"}));
  EXPECT_EQ(server.output_waiting(), 0u);
}

TEST_F(PacedServerTest, WaitingOutputPausesReadingUntilTheWriterCatchesUp) {
  EXPECT_EQ(lsp::limits::max_waiting_output_bytes, std::size_t{16} << 20);
  start();
  initialize();
  publish("file:///stuck.yaml", "s1", lsp::limits::output_window_bytes);
  // Twenty different documents, 2 MiB each: more than the bound waits after the eighth, and
  // reading stops a few messages later (a job publishes after its message was read).
  for (int i = 0; i < 20; ++i)
    publish("file:///doc" + std::to_string(i) + ".yaml", "d" + std::to_string(i), 2u << 20);
  request(1, "echo", json{{"x", 1}});
  run();
  EXPECT_FALSE(source.asking());
  EXPECT_GE(source.unread(), 1u); // the request was not read
  EXPECT_EQ(server.jobs_queued(), 0u);
  const std::size_t waiting = server.output_waiting();
  EXPECT_GE(waiting, 8u);
  EXPECT_LT(waiting, 20u);

  // The writer catches up: everything comes out, the request is read and answered.
  report(written.front().size());
  run();
  const auto out = drain();
  ASSERT_EQ(out.size(), 22u); // s1, twenty documents, the answer to 1
  EXPECT_EQ(answers_for(out, 1), (std::vector<json>{result(1, json{{"x", 1}})}));
  // Read once the waiting output fell below its bound, it passed the documents still waiting.
  EXPECT_NE(out.back(), result(1, json{{"x", 1}}));
  EXPECT_TRUE(source.asking());
}

TEST_F(PacedServerTest, EndOfServingHandsOverEverythingWaiting) {
  start();
  initialize();
  publish("file:///a.yaml", "a1", lsp::limits::output_window_bytes);
  publish("file:///b.yaml", "b1");
  request(1, "echo", json{{"x", 1}});
  run();
  ASSERT_EQ(written.size(), 1u); // the answer, which never waits
  EXPECT_EQ(json::parse(written.back()), result(1, json{{"x", 1}}));
  source.push(lsp::EndOfInput{});
  run();
  EXPECT_TRUE(done);
  // The writer writes it all before the process ends, whether or not it reported progress.
  ASSERT_EQ(written.size(), 3u);
}

} // namespace
