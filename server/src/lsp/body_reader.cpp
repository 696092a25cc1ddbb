#include "lsp/body_reader.hpp"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace lsp {

// Reads a body's pass on while the reading thread writes the body's later bytes into the same
// room. The reader tells how many bytes are in (`in_`, stored with release after they are
// written); the pass reads only bytes before that mark and rewrites only bytes it read, and the
// reader writes only after it. The room holds the whole body from its first byte, so it never
// moves while the pass reads it; the string that owns it is touched by the reader alone.
class DecodingThread {
public:
  DecodingThread() : thread_([this] { run(); }) {}

  /// Drops a pass still waiting for bytes and ends the thread.
  ~DecodingThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    in_.store(abandoned, std::memory_order_release);
    in_.notify_one();
    thread_.join();
  }

  DecodingThread(const DecodingThread&) = delete;
  DecodingThread& operator=(const DecodingThread&) = delete;

  /// Starts a fresh pass through the room `body` of a body of `size` bytes, none of them in yet.
  /// Only after the last pass was taken by `finish`.
  void begin(char* body, std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      body_ = body;
      size_ = size;
      pass_ = BodyPass();
      in_.store(0, std::memory_order_relaxed);
      state_ = State::reading;
    }
    changed_.notify_all();
  }

  /// The first `bytes` of the body are in; called after they are written, never with fewer
  /// than before.
  void arrived(std::size_t bytes) {
    in_.store(bytes, std::memory_order_release);
    in_.notify_one();
  }

  /// Waits until the pass has read the whole body, once `arrived` told all of it in, and gives
  /// the pass.
  BodyPass finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return state_ == State::done; });
    state_ = State::idle;
    return std::move(pass_);
  }

private:
  static constexpr std::size_t abandoned = std::numeric_limits<std::size_t>::max();
  enum class State { idle, reading, done };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || state_ == State::reading; });
      if (stopping_)
        return;
      // The pass and its room are this thread's until it says done.
      lock.unlock();
      for (std::size_t read = 0;;) {
        const std::size_t in = in_.load(std::memory_order_acquire);
        if (in == abandoned)
          break;
        if (in != read) {
          pass_.advance(body_, in, size_);
          read = in;
        }
        if (in == size_)
          break;
        in_.wait(in, std::memory_order_acquire);
      }
      lock.lock();
      state_ = State::done;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::idle;
  bool stopping_ = false;
  char* body_ = nullptr;
  std::size_t size_ = 0;
  BodyPass pass_;
  std::atomic<std::size_t> in_{0};
  std::thread thread_; // last: starts once the rest is built
};

BodyReader::BodyReader(std::size_t decoded_beside_from)
    : decoded_beside_from_(decoded_beside_from) {}

BodyReader::~BodyReader() = default;

std::optional<FrameError> BodyReader::feed(std::string_view bytes, std::vector<Body>& bodies) {
  completed_.clear();
  const auto error = frames_.feed(bytes, completed_);
  for (std::size_t k = 0; k < completed_.size(); ++k) {
    BodyPass pass;
    // The first body completed is the one decoded beside, when one was: it is handed on once
    // its pass is through, so the bodies behind it wait in order.
    if (k == 0 && decoding_beside_) {
      decoding_->arrived(completed_[k].size());
      pass = decoding_->finish();
      decoding_beside_ = false;
    }
    bodies.emplace_back(std::move(completed_[k]), std::move(pass));
  }
  if (std::string* body = frames_.body_so_far()) {
    if (!decoding_beside_ && frames_.body_length() >= decoded_beside_from_) {
      if (!decoding_)
        decoding_ = std::make_unique<DecodingThread>();
      decoding_->begin(body->data(), frames_.body_length());
      decoding_beside_ = true;
    }
    if (decoding_beside_)
      decoding_->arrived(body->size());
  }
  return error;
}

} // namespace lsp
