// The outcome of a request, in either direction: a result value (null included) or an error.
#pragma once

#include "lsp/error.hpp"
#include "yaml_parser/expected.hpp"

#include <nlohmann/json_fwd.hpp>

namespace lsp {

/// The result, or the error the request was answered with.
using Answer = yaml_parser::Expected<nlohmann::json, ResponseError>;

} // namespace lsp
