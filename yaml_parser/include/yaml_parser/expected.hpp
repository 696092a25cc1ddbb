// `Expected<T, E>`: a value, or the error that stands in its place. The one result type of the
// parser and the server, with std::expected's member names, so that moving to std::expected once
// the compiler has it in C++20 mode is a rename. Two differences: it throws nothing itself
// (reading the value of an error, or the error of a value, is a precondition violation, asserted
// in debug builds, where std::expected::value() throws), and an error converts to it without
// `unexpected(...)` where it cannot be taken for a value (std::expected always needs the wrapper).
#pragma once

#include <cassert>
#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace yaml_parser {

/// An error on its way into an `Expected`, as std::unexpected: `return unexpected(error);`. The
/// wrapper keeps returns unambiguous where the error would also convert to the value type (a
/// JSON value converts from almost anything).
template <class E> class Unexpected {
public:
  constexpr explicit Unexpected(const E& error) noexcept(std::is_nothrow_copy_constructible_v<E>)
      : error_(error) {}
  constexpr explicit Unexpected(E&& error) noexcept(std::is_nothrow_move_constructible_v<E>)
      : error_(std::move(error)) {}

  constexpr E& error() & noexcept { return error_; }
  constexpr const E& error() const& noexcept { return error_; }
  constexpr E&& error() && noexcept { return std::move(error_); }

  template <class G> friend constexpr bool operator==(const Unexpected& a, const Unexpected<G>& b) {
    return a.error() == b.error();
  }

private:
  E error_;
};

template <class E> Unexpected(E) -> Unexpected<E>;

/// Wraps `error` for returning from a function whose result is an `Expected`.
template <class E> constexpr Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

namespace detail {
template <class T> inline constexpr bool is_unexpected = false;
template <class E> inline constexpr bool is_unexpected<Unexpected<E>> = true;
} // namespace detail

/// Holds a `T` or an `E`, never neither. Copyable and movable as its parts are; the storage is a
/// std::variant, so it costs the larger of the two plus an index.
template <class T, class E> class Expected {
  static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>);
  static_assert(!std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<E>>,
                "a value type that is also the error type cannot be told apart");

public:
  using value_type = T;
  using error_type = E;
  using unexpected_type = Unexpected<E>;

  /// A value-initialized `T`.
  constexpr Expected() noexcept(
      std::is_nothrow_default_constructible_v<T>) requires std::is_default_constructible_v<T>
      : state_(std::in_place_index<0>) {}

  /// A value: anything a `T` can be made from (implicit where the conversion is).
  template <class U = T>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Expected> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> &&
           !detail::is_unexpected<std::remove_cvref_t<U>> &&
           std::is_constructible_v<T, U>) constexpr explicit(!std::is_convertible_v<U, T>)
      Expected(U&& value) noexcept(std::is_nothrow_constructible_v<T, U>)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  /// A value built in place from `args`.
  template <class... Args>
  requires std::is_constructible_v<T, Args...>
  constexpr explicit Expected(std::in_place_t, Args&&... args)
      : state_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  /// An error, where nothing of its type could make a `T` (else `unexpected(error)` says which).
  template <class G>
  requires(!std::is_same_v<std::remove_cvref_t<G>, Expected> &&
           !std::is_same_v<std::remove_cvref_t<G>, std::in_place_t> &&
           !detail::is_unexpected<std::remove_cvref_t<G>> && !std::is_constructible_v<T, G> &&
           std::is_constructible_v<E, G>) constexpr explicit(!std::is_convertible_v<G, E>)
      Expected(G&& error) noexcept(std::is_nothrow_constructible_v<E, G>)
      : state_(std::in_place_index<1>, std::forward<G>(error)) {}
  /// An error.
  template <class G>
  requires std::is_constructible_v<E, const G&>
  constexpr explicit(!std::is_convertible_v<const G&, E>)
      Expected(const Unexpected<G>& error) noexcept(std::is_nothrow_constructible_v<E, const G&>)
      : state_(std::in_place_index<1>, error.error()) {}
  template <class G>
  requires std::is_constructible_v<E, G>
  constexpr explicit(!std::is_convertible_v<G, E>)
      Expected(Unexpected<G>&& error) noexcept(std::is_nothrow_constructible_v<E, G>)
      : state_(std::in_place_index<1>, std::move(error).error()) {}

  [[nodiscard]] constexpr bool has_value() const noexcept { return state_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  /// Precondition: has_value().
  constexpr T& value() & noexcept {
    assert(has_value());
    return *std::get_if<0>(&state_);
  }
  constexpr const T& value() const& noexcept {
    assert(has_value());
    return *std::get_if<0>(&state_);
  }
  constexpr T&& value() && noexcept {
    assert(has_value());
    return std::move(*std::get_if<0>(&state_));
  }
  constexpr const T&& value() const&& noexcept {
    assert(has_value());
    return std::move(*std::get_if<0>(&state_));
  }

  /// Precondition: !has_value().
  constexpr E& error() & noexcept {
    assert(!has_value());
    return *std::get_if<1>(&state_);
  }
  constexpr const E& error() const& noexcept {
    assert(!has_value());
    return *std::get_if<1>(&state_);
  }
  constexpr E&& error() && noexcept {
    assert(!has_value());
    return std::move(*std::get_if<1>(&state_));
  }
  constexpr const E&& error() const&& noexcept {
    assert(!has_value());
    return std::move(*std::get_if<1>(&state_));
  }

  /// Precondition: has_value().
  constexpr T& operator*() & noexcept { return value(); }
  constexpr const T& operator*() const& noexcept { return value(); }
  constexpr T&& operator*() && noexcept { return std::move(*this).value(); }
  constexpr const T&& operator*() const&& noexcept { return std::move(*this).value(); }
  constexpr T* operator->() noexcept { return &value(); }
  constexpr const T* operator->() const noexcept { return &value(); }

  /// The value, or `fallback` converted to `T` when this holds an error.
  template <class U> constexpr T value_or(U&& fallback) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U> constexpr T value_or(U&& fallback) && {
    return has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
  }

  /// Equal when both hold equal values or both hold equal errors.
  template <class T2, class E2>
  friend constexpr bool operator==(const Expected& a, const Expected<T2, E2>& b) {
    if (a.has_value() != b.has_value()) {
      return false;
    }
    return a.has_value() ? a.value() == b.value() : a.error() == b.error();
  }
  /// Equal when this holds a value equal to `b`.
  template <class T2>
  requires(!std::is_base_of_v<Expected, T2> && !detail::is_unexpected<T2>) friend constexpr bool
  operator==(const Expected& a, const T2& b) {
    return a.has_value() && a.value() == b;
  }
  /// Equal when this holds an error equal to `b`'s.
  template <class G> friend constexpr bool operator==(const Expected& a, const Unexpected<G>& b) {
    return !a.has_value() && a.error() == b.error();
  }

private:
  std::variant<T, E> state_;
};

} // namespace yaml_parser
