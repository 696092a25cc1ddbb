// `url::Result<T>`: a value or a short static error text. The URL layer never throws; every
// failure is one of these values.
#pragma once

#include "yaml_parser/expected.hpp"

#include <string_view>

namespace url {

/// Why parsing failed: a short English text with static storage ("invalid port number").
struct Error {
  std::string_view message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T> using Result = yaml_parser::Expected<T, Error>;

} // namespace url
