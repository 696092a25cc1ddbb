// One piece of server state behind its own lock. A holder that fails (throws) while holding the
// lock leaves the value possibly half-written, so the lock becomes unusable: later readers see
// nothing and later writers skip their write, instead of working on broken data.
#pragma once

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace server {

template <class T> class Guarded {
public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  /// Runs `fn(T&)` under the lock and returns its result; nullopt when the lock is unusable.
  /// Hold it only to copy out or write: never across a suspension point.
  template <class F> auto with(F&& fn) -> std::optional<std::invoke_result_t<F&, T&>>
  requires(!std::is_void_v<std::invoke_result_t<F&, T&>>) {
    std::lock_guard lock(mutex_);
    if (unusable_)
      return std::nullopt;
    MarkUnusableOnThrow guard{unusable_};
    auto result = fn(value_);
    guard.armed = false;
    return result;
  }

  /// As above for a function without a result; false when the lock was unusable.
  template <class F> bool run(F&& fn) {
    std::lock_guard lock(mutex_);
    if (unusable_)
      return false;
    MarkUnusableOnThrow guard{unusable_};
    fn(value_);
    guard.armed = false;
    return true;
  }

private:
  // Set while `fn` runs; cleared when it returns normally, so only an exception leaves it set.
  struct MarkUnusableOnThrow {
    bool& flag;
    bool armed = true;
    ~MarkUnusableOnThrow() {
      if (armed)
        flag = true;
    }
  };

  std::mutex mutex_;
  T value_{};
  bool unusable_ = false;
};

} // namespace server
