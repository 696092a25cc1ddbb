// "textDocument/onTypeFormatting": the indentation of the line Enter opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "server/backend.hpp"
#include "server/params.hpp"

namespace server {

/// Null when `formatEnable` is off, the document is not open or nothing is to be indented;
/// otherwise the one edit that replaces the new line's leading text with its indentation.
asio::awaitable<nlohmann::json> on_type_formatting(std::shared_ptr<Backend> backend,
                                                   OnTypeFormattingParams params);

} // namespace server
