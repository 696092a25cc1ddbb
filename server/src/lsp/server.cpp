#include "lsp/server.hpp"

#include "lsp/client_channel.hpp"
#include "lsp/jsonrpc.hpp"
#include "lsp/limits.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lsp {

struct Job {
  std::optional<RequestId> id; // set for requests
  std::string method;
  const RequestHandler* request = nullptr;
  const NotificationHandler* notification = nullptr;
  nlohmann::json params;
  bool initialize = false;
  bool answered = false;        // a request's one answer has been written
  bool stopped_by_exit = false; // what it throws then is the stop itself
  asio::cancellation_signal cancel;
};

struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
  Impl(asio::io_context& io_context, FrameSource& frame_source, MessageSink message_sink)
      : io(io_context), source(frame_source), sink(std::move(message_sink)),
        channel(std::make_shared<detail::ClientChannel>(io_context)) {}

  asio::io_context& io;
  FrameSource& source;
  MessageSink sink;
  std::shared_ptr<detail::ClientChannel> channel;
  MethodTable methods;
  std::function<void()> on_done;

  ProtocolState state = ProtocolState::uninitialized;
  bool started = false;
  bool reading = false; // an ask to the source is outstanding
  bool input_ended = false;
  bool done = false;
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::shared_ptr<Job>> running;

  // --- output --------------------------------------------------------------------------------

  // A message waiting for a paced writer; `sequence` numbers them in order of writing.
  struct Outgoing {
    std::string text;
    std::string key; // supersede key; empty for messages that are never replaced
    std::uint64_t sequence;
  };
  bool paced = false;
  std::deque<Outgoing> outbox;
  std::uint64_t next_sequence = 0;
  std::unordered_map<std::string, std::uint64_t> waiting_by_key; // key -> sequence in outbox
  std::size_t waiting_bytes = 0;                                 // text bytes in outbox
  std::size_t in_flight_bytes = 0; // handed to the sink, not yet reported written

  void write(std::string text, std::string key = std::string()) {
    if (!sink)
      return;
    if (!paced) {
      sink(std::move(text), MessageKind::other);
      return;
    }
    if (!key.empty()) {
      auto found = waiting_by_key.find(key);
      if (found != waiting_by_key.end()) {
        // The newer message takes the stale one's place; the old text is freed now.
        Outgoing& stale = outbox[static_cast<std::size_t>(found->second - outbox.front().sequence)];
        waiting_bytes = waiting_bytes - stale.text.size() + text.size();
        stale.text = std::move(text);
        flush_output(false); // a smaller text at the front may fit the window now
        return;
      }
      waiting_by_key.emplace(key, next_sequence);
    }
    waiting_bytes += text.size();
    outbox.push_back(Outgoing{std::move(text), std::move(key), next_sequence++});
    flush_output(false);
  }

  // Hands waiting messages to the sink while the window allows (or all of them, at the end).
  void flush_output(bool all) {
    while (!outbox.empty()) {
      const std::size_t size = outbox.front().text.size();
      if (!all && in_flight_bytes > 0 && in_flight_bytes + size > limits::output_window_bytes)
        break;
      Outgoing next = std::move(outbox.front());
      outbox.pop_front();
      if (!next.key.empty())
        waiting_by_key.erase(next.key);
      waiting_bytes -= size;
      in_flight_bytes += size;
      sink(std::move(next.text), MessageKind::other);
    }
  }

  // An answer never waits in the outbox: it goes to the sink at once, marked, and the writer
  // puts it ahead of the messages it holds. Answers are bounded by the jobs admitted, so the
  // window needs no say over them.
  void write_answer(std::string text) {
    if (!sink)
      return;
    if (paced)
      in_flight_bytes += text.size();
    sink(std::move(text), MessageKind::answer);
  }

  void on_written(std::size_t bytes) {
    in_flight_bytes -= std::min(bytes, in_flight_bytes);
    flush_output(done);
    maybe_read(); // reading may have paused for the output
  }

  void answer(const std::optional<RequestId>& id, const ResponseError& error) {
    write_answer(jsonrpc::error_text(id, error));
  }

  // --- input -------------------------------------------------------------------------------

  void maybe_read() {
    if (reading || input_ended || done)
      return;
    if (state == ProtocolState::initializing || state == ProtocolState::exited)
      return;
    if (queue.size() >= limits::max_queued_jobs)
      return;
    if (waiting_bytes > limits::max_waiting_output_bytes)
      return;
    reading = true;
    source.request_next([self = shared_from_this()](InputItem item) {
      self->reading = false;
      self->on_input(std::move(item));
    });
  }

  void on_input(InputItem item) {
    if (done)
      return;
    if (auto* body = std::get_if<Body>(&item)) {
      on_body(std::move(*body));
    } else if (std::holds_alternative<FrameError>(item)) {
      // The stream cannot be resynchronised: answer once and treat it as ended.
      answer(std::nullopt, parse_error());
      end_input();
    } else {
      end_input();
    }
    pump();
  }

  void end_input() {
    input_ended = true;
    channel->close(); // later messages through the client handle are dropped
  }

  void on_body(Body body) {
    jsonrpc::Message message = jsonrpc::decode(std::move(body.bytes), std::move(body.begun));
    if (std::holds_alternative<jsonrpc::Unparsable>(message)) {
      answer(std::nullopt, parse_error());
    } else if (std::holds_alternative<jsonrpc::Invalid>(message)) {
      answer(std::nullopt, invalid_request());
    } else if (auto* response = std::get_if<jsonrpc::Response>(&message)) {
      channel->deliver(std::move(*response));
    } else if (auto* request = std::get_if<jsonrpc::Request>(&message)) {
      on_request(std::move(*request));
    } else {
      on_notification(std::move(std::get<jsonrpc::Notification>(message)));
    }
  }

  // --- routing -----------------------------------------------------------------------------

  void on_request(jsonrpc::Request request) {
    switch (state) {
    case ProtocolState::uninitialized:
      if (request.method == "initialize") {
        route_request(std::move(request), /*initialize=*/true);
      } else {
        answer(request.id, server_not_initialized());
      }
      return;
    case ProtocolState::initializing: // reading pauses meanwhile; kept for completeness
    case ProtocolState::initialized:
      if (request.method == "initialize") {
        answer(request.id, invalid_request());
        return;
      }
      if (request.method == "shutdown")
        state = ProtocolState::shut_down;
      route_request(std::move(request), false);
      return;
    case ProtocolState::shut_down:
      answer(request.id, invalid_request());
      return;
    case ProtocolState::exited:
      return;
    }
  }

  void route_request(jsonrpc::Request request, bool initialize) {
    const MethodTable::RequestEntry* entry = methods.find_request(request.method);
    if (!entry) {
      // `shutdown` needs no code of its own: without a handler it still succeeds.
      if (request.method == "shutdown") {
        write_answer(jsonrpc::result_text(request.id, nullptr));
      } else {
        answer(request.id, method_not_found());
      }
      return;
    }
    if (entry->params == Params::required && request.params.is_null()) {
      answer(request.id, missing_params());
      return;
    }
    auto job = std::make_shared<Job>();
    job->id = std::move(request.id);
    job->method = std::move(request.method);
    job->request = &entry->handler;
    job->params = std::move(request.params);
    job->initialize = initialize;
    if (initialize)
      state = ProtocolState::initializing;
    queue.push_back(std::move(job));
  }

  void on_notification(jsonrpc::Notification notification) {
    if (notification.method == "exit") {
      exit();
      return;
    }
    if (state == ProtocolState::exited)
      return;
    if (notification.method == "$/cancelRequest") {
      cancel_request(notification.params);
      return;
    }
    if (state != ProtocolState::initialized && state != ProtocolState::initializing)
      return;
    const MethodTable::NotificationEntry* entry = methods.find_notification(notification.method);
    if (!entry)
      return;
    if (entry->params == Params::required && notification.params.is_null())
      return;
    auto job = std::make_shared<Job>();
    job->method = std::move(notification.method);
    job->notification = &entry->handler;
    job->params = std::move(notification.params);
    queue.push_back(std::move(job));
  }

  // --- cancellation and exit ----------------------------------------------------------------

  void cancel_request(const nlohmann::json& params) {
    if (!params.is_object())
      return;
    auto it = params.find("id");
    if (it == params.end())
      return;
    // The same reader as for request ids, so 7 and "7" stay different.
    std::optional<RequestId> wanted = jsonrpc::read_id(*it);
    if (!wanted)
      return;
    const RequestId& id = *wanted;
    for (auto q = queue.begin(); q != queue.end();) {
      if ((*q)->id && *(*q)->id == id) {
        answer((*q)->id, request_cancelled());
        q = queue.erase(q);
      } else {
        ++q;
      }
    }
    std::vector<std::shared_ptr<Job>> in_progress = running; // emitting may change `running`
    for (auto& job : in_progress) {
      if (job->id && *job->id == id && !job->answered) {
        job->answered = true;
        answer(job->id, request_cancelled());
        job->cancel.emit(asio::cancellation_type::terminal);
      }
    }
  }

  void exit() {
    state = ProtocolState::exited; // stops reading; sends through the client handle are dropped
    for (auto& job : queue) {
      if (job->id)
        answer(job->id, request_cancelled());
    }
    queue.clear();
    // A job started just before `exit` may not have had its first turn yet. Let every job run
    // until it actually waits for something, so an answer it already has (a pipelined
    // `shutdown`) is not replaced by "Canceled"; then stop the ones still waiting.
    stop_after_turns(exit_grace_turns);
  }

  // Turns of the io_context a job gets after `exit`: enough for one that does not wait for
  // anything to be spawned, run and have its completion delivered.
  static constexpr int exit_grace_turns = 8;

  void stop_after_turns(int turns) {
    if (turns > 0) {
      asio::post(io, [self = shared_from_this(), turns] { self->stop_after_turns(turns - 1); });
      return;
    }
    // Copy: emitting may complete a job at once and change `running`.
    std::vector<std::shared_ptr<Job>> in_progress = running;
    for (auto& job : in_progress) {
      if (job->id && !job->answered) {
        job->answered = true;
        answer(job->id, request_cancelled());
      }
    }
    channel->close();
    for (auto& job : in_progress) {
      job->stopped_by_exit = true;
      job->cancel.emit(asio::cancellation_type::terminal);
    }
  }

  // --- jobs --------------------------------------------------------------------------------

  void pump() {
    while (running.size() < limits::max_jobs_in_progress && !queue.empty()) {
      std::shared_ptr<Job> job = std::move(queue.front());
      queue.pop_front();
      start_job(std::move(job));
    }
    maybe_read();
    maybe_finish();
  }

  void start_job(std::shared_ptr<Job> job) {
    running.push_back(job);
    auto self = shared_from_this();
    // A handler that is a plain function returning a coroutine runs some of its code right
    // here; a throw from that part fails the job like a throw from inside the coroutine.
    try {
      if (job->request) {
        asio::awaitable<Reply> work = (*job->request)(std::move(job->params));
        asio::co_spawn(io, std::move(work),
                       asio::bind_cancellation_slot(
                           job->cancel.slot(), [self, job](std::exception_ptr error, Reply a) {
                             self->finish_request(job, error, std::move(a));
                           }));
      } else {
        asio::awaitable<void> work = (*job->notification)(std::move(job->params));
        asio::co_spawn(
            io, std::move(work),
            asio::bind_cancellation_slot(job->cancel.slot(), [self, job](std::exception_ptr error) {
              self->finish_notification(job, error);
            }));
      }
    } catch (...) {
      // Finish later, not from inside pump(), so the queue is not re-entered.
      asio::post(io, [self, job, error = std::current_exception()] {
        if (job->request) {
          self->finish_request(job, error, Reply{});
        } else {
          self->finish_notification(job, error);
        }
      });
    }
  }

  void finish_request(const std::shared_ptr<Job>& job, std::exception_ptr error, Reply a) {
    if (!job->answered) {
      job->answered = true;
      if (error)
        a = yaml_parser::unexpected(internal_error());
      if (a) {
        write_answer(jsonrpc::result_text(*job->id, std::move(*a)));
      } else {
        answer(job->id, a.error());
      }
      if (job->initialize && state == ProtocolState::initializing) {
        // A failed `initialize` leaves the server uninitialized, so the client may try again.
        state = a ? ProtocolState::initialized : ProtocolState::uninitialized;
      }
    }
    finish(job);
  }

  // A notification has nobody to answer: its failure goes to the client's log as an Error, so
  // it is seen instead of lost. The handler's state is its own to keep whole.
  void finish_notification(const std::shared_ptr<Job>& job, std::exception_ptr error) {
    if (error && !job->stopped_by_exit && channel->can_send()) {
      nlohmann::json params{{"type", 1}, {"message", job->method + " failed: " + describe(error)}};
      channel->write(jsonrpc::notification_text("window/logMessage", std::move(params)),
                     std::string());
    }
    finish(job);
  }

  static std::string describe(std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return "unknown exception";
    }
  }

  void finish(const std::shared_ptr<Job>& job) {
    auto it = std::find(running.begin(), running.end(), job);
    if (it != running.end())
      running.erase(it);
    pump();
  }

  void maybe_finish() {
    if (done || !started)
      return;
    if (!input_ended && state != ProtocolState::exited)
      return;
    if (!running.empty() || !queue.empty())
      return;
    done = true;
    channel->close();
    flush_output(true); // the writer writes what is left before the process ends
    if (on_done)
      on_done();
  }
};

Server::Server(asio::io_context& io, FrameSource& source, MessageSink sink)
    : impl_(std::make_shared<Impl>(io, source, std::move(sink))) {
  impl_->channel->write = [impl = impl_.get()](std::string text, std::string key) {
    impl->write(std::move(text), std::move(key));
  };
  impl_->channel->may_send = [impl = impl_.get()] {
    return impl->state == ProtocolState::initialized || impl->state == ProtocolState::shut_down;
  };
}

Server::~Server() {
  // Handles may outlive the server; they must find the channel closed.
  impl_->channel->close();
  impl_->done = true;
}

Client Server::client() const { return Client(impl_->channel); }

void Server::start(MethodTable methods, std::function<void()> on_done) {
  impl_->methods = std::move(methods);
  impl_->on_done = std::move(on_done);
  impl_->started = true;
  asio::post(impl_->io, [impl = impl_] { impl->pump(); });
}

void Server::pace_output() { impl_->paced = true; }

std::function<void(std::size_t)> Server::written_callback() const {
  return [weak = std::weak_ptr<Impl>(impl_), io = &impl_->io](std::size_t bytes) {
    asio::post(*io, [weak, bytes] {
      if (auto impl = weak.lock())
        impl->on_written(bytes);
    });
  };
}

ProtocolState Server::state() const { return impl_->state; }
std::size_t Server::jobs_in_progress() const { return impl_->running.size(); }
std::size_t Server::jobs_queued() const { return impl_->queue.size(); }
std::size_t Server::output_waiting() const { return impl_->outbox.size(); }

} // namespace lsp
