// `url::Result<T>`: a value or a short static error text, with std::expected's member names so a
// later switch to std::expected is a rename. The URL layer never throws; every failure is one of
// these values.
#pragma once

#include <cassert>
#include <string_view>
#include <utility>
#include <variant>

namespace url {

/// Why parsing failed: a short English text with static storage ("invalid port number").
struct Error {
  std::string_view message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T> class Result {
public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, error) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  /// The value; calling these on an error is a programming fault (asserted in debug builds).
  T& value() & {
    assert(has_value());
    return *std::get_if<0>(&v_);
  }
  const T& value() const& {
    assert(has_value());
    return *std::get_if<0>(&v_);
  }
  T&& value() && {
    assert(has_value());
    return std::move(*std::get_if<0>(&v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  /// The error; only meaningful when `has_value()` is false.
  Error error() const {
    const Error* e = std::get_if<1>(&v_);
    return e != nullptr ? *e : Error{};
  }

private:
  std::variant<T, Error> v_;
};

} // namespace url
