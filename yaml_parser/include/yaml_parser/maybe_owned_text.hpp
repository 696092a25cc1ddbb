// A scalar or tag text that either refers to the source (no allocation) or owns a decoded copy.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser {

class MaybeOwnedText {
public:
  MaybeOwnedText() = default;
  /// Refers to `view`, which must outlive this text (the source, or a static text).
  static MaybeOwnedText borrowed(std::string_view view) { return MaybeOwnedText(view); }
  static MaybeOwnedText owned(std::string text) { return MaybeOwnedText(std::move(text)); }

  std::string_view view() const {
    if (const auto* v = std::get_if<std::string_view>(&value_))
      return *v;
    return std::get<std::string>(value_);
  }
  bool is_borrowed() const { return std::holds_alternative<std::string_view>(value_); }
  bool empty() const { return view().empty(); }
  /// The owned text, copying the borrowed one first.
  std::string& make_owned() {
    if (const auto* v = std::get_if<std::string_view>(&value_))
      value_ = std::string(*v);
    return std::get<std::string>(value_);
  }
  /// Moves the text out as an owned string.
  std::string take_string() && {
    if (const auto* v = std::get_if<std::string_view>(&value_))
      return std::string(*v);
    return std::move(std::get<std::string>(value_));
  }

  friend bool operator==(const MaybeOwnedText& a, const MaybeOwnedText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const MaybeOwnedText& a, std::string_view b) { return a.view() == b; }

private:
  explicit MaybeOwnedText(std::string_view v) : value_(v) {}
  explicit MaybeOwnedText(std::string s) : value_(std::move(s)) {}
  std::variant<std::string_view, std::string> value_;
};

} // namespace yaml_parser
