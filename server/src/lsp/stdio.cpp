#include "lsp/stdio.hpp"

#include "lsp/body_reader.hpp"
#include "lsp/server.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lsp {
namespace {

void reopen_standard_fds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // open() takes the lowest free descriptor, which is `fd` since the lower ones are open.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// What both standard pipes are widened to: the most an unprivileged process may ask by default.
constexpr int standard_pipe_bytes = 1 << 20;

// Reads stdin on its own thread, one item per ask: nothing is read while the server has not
// asked, which is how a full queue pauses reading. The thread is detached because it may sit
// in read() forever when the client keeps stdin open after `exit`; it owns everything it uses.
class StdinSource final : public FrameSource {
public:
  explicit StdinSource(asio::io_context& io) : shared_(std::make_shared<Shared>()) {
    shared_->io = &io;
    std::thread([shared = shared_] { run(*shared); }).detach();
  }
  ~StdinSource() override { close(); }

  void request_next(std::function<void(InputItem)> deliver) override {
    std::lock_guard lock(shared_->mutex);
    shared_->waiting = std::move(deliver);
    shared_->wake.notify_one();
  }

  /// After this the thread posts nothing more (the io_context may be gone).
  void close() {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->waiting = nullptr;
    shared_->wake.notify_one();
  }

private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void(InputItem)> waiting;
    bool closed = false;
    asio::io_context* io = nullptr;
  };

  // One read of input into `buffer` for the reader; completed items go to `ready`. False once
  // the input ended or broke.
  static bool read_some(BodyReader& decoder, std::vector<char>& buffer, std::vector<Body>& frames,
                        std::deque<InputItem>& ready) {
    ssize_t n = 0;
    do
      n = ::read(0, buffer.data(), buffer.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      ready.emplace_back(EndOfInput{});
      return false;
    }
    frames.clear();
    auto error = decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), frames);
    for (auto& frame : frames)
      ready.emplace_back(std::move(frame));
    if (error) {
      ready.emplace_back(*error);
      return false;
    }
    return true;
  }

  static void run(Shared& shared) {
    BodyReader decoder;
    std::deque<InputItem> ready;
    std::vector<Body> frames;
    // Small enough to stay in the cache between the read and the copy into the body: reads of
    // the widened pipe's size, or straight into the body's fresh pages, measured slower.
    std::vector<char> buffer(64 * 1024);
    bool open = true;
    for (;;) {
      // A body whose header came is read on before it is asked for: its room is taken already
      // and the client's write waits on it, while nothing new starts until the server asks.
      // A large body's decoding pass reads on beside, as its pieces come (BodyReader).
      while (open && ready.empty() && decoder.in_body()) {
        {
          std::lock_guard lock(shared.mutex);
          if (shared.closed)
            return;
        }
        open = read_some(decoder, buffer, frames, ready);
      }
      std::function<void(InputItem)> deliver;
      {
        std::unique_lock lock(shared.mutex);
        shared.wake.wait(lock, [&] { return shared.closed || shared.waiting; });
        if (shared.closed)
          return;
        deliver = std::move(shared.waiting);
        shared.waiting = nullptr;
      }
      while (ready.empty() && open)
        open = read_some(decoder, buffer, frames, ready);
      InputItem item = std::move(ready.front());
      ready.pop_front();
      bool last = !std::holds_alternative<Body>(item);
      {
        std::lock_guard lock(shared.mutex);
        if (shared.closed)
          return;
        asio::post(*shared.io, [deliver = std::move(deliver), item = std::move(item)]() mutable {
          deliver(std::move(item));
        });
      }
      if (last)
        return;
    }
  }

  std::shared_ptr<Shared> shared_;
};

// Writes frames to stdout on its own thread, in the order they were handed over except that an
// answer goes before the other messages still waiting here, and reports each body written, so
// the server paces what it hands over to what the client reads. After a write error (the client
// went away) everything further is dropped (and reported as written).
class StdoutWriter {
public:
  StdoutWriter() : thread_([this] { run(); }) {}
  ~StdoutWriter() { finish(); }

  /// Called on the writer thread after each body; set before the first push.
  void on_written(std::function<void(std::size_t)> report) {
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
  }

  void push(std::string text, MessageKind kind) {
    std::lock_guard lock(mutex_);
    (kind == MessageKind::answer ? answers_ : queue_).push_back(std::move(text));
    wake_.notify_one();
  }

  /// Writes what is queued, then stops the thread.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable())
      thread_.join();
  }

private:
  void run() {
    bool broken = false;
    for (;;) {
      // One message at a time, so an answer pushed meanwhile goes next.
      std::string body;
      std::function<void(std::size_t)> report;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !answers_.empty() || !queue_.empty(); });
        auto& from = !answers_.empty() ? answers_ : queue_;
        if (from.empty())
          return;
        body = std::move(from.front());
        from.pop_front();
        report = report_;
      }
      if (!broken)
        broken = !write_frame(body);
      const std::size_t size = body.size();
      std::string().swap(body); // a large answer's memory goes back as soon as it is out
      if (report)
        report(size);
    }
  }

  static bool write_frame(const std::string& body) {
    std::string header = frame_header(body.size());
    iovec parts[2] = {{header.data(), header.size()},
                      {const_cast<char*>(body.data()), body.size()}};
    int index = 0;
    while (index < 2) {
      ssize_t n = ::writev(1, parts + index, 2 - index);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      auto left = static_cast<std::size_t>(n);
      while (index < 2 && left >= parts[index].iov_len) {
        left -= parts[index].iov_len;
        ++index;
      }
      if (index < 2) {
        parts[index].iov_base = static_cast<char*>(parts[index].iov_base) + left;
        parts[index].iov_len -= left;
      }
    }
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> answers_;
  std::deque<std::string> queue_;
  std::function<void(std::size_t)> report_;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace

bool widen_pipe_buffer(int fd, int bytes) {
  const int now = ::fcntl(fd, F_GETPIPE_SZ);
  if (now < 0)
    return false;
  return now >= bytes || ::fcntl(fd, F_SETPIPE_SZ, bytes) >= bytes;
}

int serve_stdio(const MethodsFactory& make_methods) {
  reopen_standard_fds();
  std::signal(SIGPIPE, SIG_IGN);
  // An editor that sends a large text or reads a large publication waits on these.
  (void)widen_pipe_buffer(0, standard_pipe_bytes);
  (void)widen_pipe_buffer(1, standard_pipe_bytes);

  std::optional<asio::io_context> io;
  std::optional<asio::thread_pool> pool;
  std::optional<StdoutWriter> writer;
  std::optional<StdinSource> source;
  try {
    io.emplace(1);
    pool.emplace();
    writer.emplace();
    source.emplace(*io);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Failed building the Runtime: %s\n", e.what());
    return 1;
  }
  {
    Server server(*io, *source, [&writer](std::string text, MessageKind kind) {
      writer->push(std::move(text), kind);
    });
    server.pace_output();
    writer->on_written(server.written_callback());
    MethodTable methods = make_methods(server.client(), Runtime(*io, *pool));
    // Input arrives from another thread, so the io_context must not run out of work while it
    // waits; serving's end stops it.
    auto keep_running = asio::make_work_guard(*io);
    server.start(std::move(methods), [&io] { io->stop(); });
    io->run();
    source->close();
  }
  // Blocking work still running (a download) is waited for; tasks left on the io_context are
  // dropped with it.
  pool->join();
  writer->finish();
  return 0;
}

} // namespace lsp
