// A scalar or tag text that either refers to the source (no allocation) or owns a decoded copy.
// 16 bytes: every event of a large flow collection waits in the iterator's queue at once, so
// the common text that is a view of its source is a bare view, and an owned one a single pointer to
// its string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace yaml_parser {

class MaybeOwnedText {
public:
  MaybeOwnedText() noexcept = default;
  /// Refers to `view`, which must outlive this text (the source, or a static text).
  static MaybeOwnedText of_view(std::string_view view) {
    MaybeOwnedText t;
    t.chars_ = view.data();
    t.size_ = view.size();
    return t;
  }
  static MaybeOwnedText owned(std::string text) {
    MaybeOwnedText t;
    t.own(std::move(text));
    return t;
  }

  MaybeOwnedText(const MaybeOwnedText& other) {
    if (other.is_owned()) {
      own(*other.string_);
    } else {
      chars_ = other.chars_;
      size_ = other.size_;
    }
  }
  MaybeOwnedText(MaybeOwnedText&& other) noexcept { steal(other); }
  MaybeOwnedText& operator=(const MaybeOwnedText& other) {
    if (this != &other)
      *this = MaybeOwnedText(other);
    return *this;
  }
  MaybeOwnedText& operator=(MaybeOwnedText&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  ~MaybeOwnedText() { release(); }

  std::string_view view() const {
    return is_owned() ? std::string_view(*string_) : std::string_view(chars_, size_);
  }
  bool is_view() const { return !is_owned(); }
  bool empty() const { return view().empty(); }
  /// The owned text, copying the viewed bytes first.
  std::string& make_owned() {
    if (!is_owned())
      own(std::string(chars_, size_));
    return *string_;
  }
  /// Moves the text out as an owned string.
  std::string take_string() && {
    if (!is_owned())
      return std::string(chars_, size_);
    return std::move(*string_);
  }

  friend bool operator==(const MaybeOwnedText& a, const MaybeOwnedText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const MaybeOwnedText& a, std::string_view b) { return a.view() == b; }

private:
  /// The size an owned text carries instead of its length (no text is that long).
  static constexpr std::size_t owned_mark = ~std::size_t{0};

  bool is_owned() const { return size_ == owned_mark; }
  void own(std::string text) {
    string_ = new std::string(std::move(text));
    size_ = owned_mark;
  }
  void steal(MaybeOwnedText& other) noexcept {
    if (other.is_owned())
      string_ = other.string_;
    else
      chars_ = other.chars_;
    size_ = other.size_;
    other.chars_ = nullptr;
    other.size_ = 0;
  }
  void release() noexcept {
    if (is_owned())
      delete string_;
    chars_ = nullptr;
    size_ = 0;
  }

  // `size_` tells which member holds: `string_` when it is `owned_mark`, else `chars_`.
  union {
    const char* chars_ = nullptr;
    std::string* string_;
  };
  std::size_t size_ = 0;
};

static_assert(sizeof(MaybeOwnedText) == 16);

} // namespace yaml_parser
