// `ValuePtr<T>`: an optional value kept on the heap, with value semantics (copying copies the
// value, comparing compares it). Keeps rarely present parts of a node (its metadata, an alias's
// comments) out of the node itself so that the common node stays small.
#pragma once

#include <memory>
#include <utility>

namespace yaml_parser {

template <class T> class ValuePtr {
public:
  ValuePtr() = default;
  ValuePtr(T value)
      : ptr_(std::make_unique<T>(std::move(value))) {} // NOLINT: a value converts implicitly
  ValuePtr(const ValuePtr& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  ValuePtr(ValuePtr&&) noexcept = default;
  ValuePtr& operator=(const ValuePtr& other) {
    if (this != &other)
      ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  ValuePtr& operator=(ValuePtr&&) noexcept = default;

  bool has_value() const { return ptr_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  T* get() { return ptr_.get(); }
  const T* get() const { return ptr_.get(); }
  /// Creates the value (default-constructed) when absent; returns it.
  T& get_or_emplace() {
    if (!ptr_)
      ptr_ = std::make_unique<T>();
    return *ptr_;
  }
  void reset() { ptr_.reset(); }

  friend bool operator==(const ValuePtr& a, const ValuePtr& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }

private:
  std::unique_ptr<T> ptr_;
};

} // namespace yaml_parser
