// "textDocument/onTypeFormatting": the indentation of the line Enter opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "lsp/typed_methods.hpp"
#include "server/backend.hpp"

namespace server {

struct OnTypeFormattingParams {
  std::string uri; ///< normalized
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  std::string ch;
  std::uint32_t tab_size = 0; ///< saturated at 2^32 - 1
};

lsp::Decoded<OnTypeFormattingParams> decode_on_type_formatting(nlohmann::json params);

/// Null when `formatEnable` is off, the document is not open or nothing is to be indented;
/// otherwise the one edit that replaces the new line's leading text with its indentation.
asio::awaitable<nlohmann::json> on_type_formatting(std::shared_ptr<Backend> backend,
                                                   OnTypeFormattingParams params);

} // namespace server
