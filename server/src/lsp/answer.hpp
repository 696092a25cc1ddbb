// The outcome of a request, in either direction: a result value (null included) or an error.
#pragma once

#include "lsp/error.hpp"

#include <nlohmann/json_fwd.hpp>

#include <variant>

namespace lsp {

/// Index 0: the result; index 1: the error.
using Answer = std::variant<nlohmann::json, ResponseError>;

} // namespace lsp
