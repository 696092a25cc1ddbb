// The id of a JSON-RPC request: an integer or a string, as the peer wrote it. Kept apart from
// JSON so that headers naming ids need no JSON library.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace lsp {

/// A request id. Integers and strings with the same digits are different ids.
using RequestId = std::variant<std::int64_t, std::string>;

} // namespace lsp
