// `textDocument/formatting` and `textDocument/rangeFormatting`: both format the stored, already
// loaded tree of the document with the options filled for it and turn the result into one edit;
// the formatter itself never sees the protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "server/params.hpp"

namespace server {

class Backend;

/// One edit replacing the whole text by its formatted form; null with `formatEnable` off, for a
/// document that is not open, for a text that does not load or is formatted already.
asio::awaitable<nlohmann::json> formatting(std::shared_ptr<Backend> backend,
                                           FormattingParams params);

/// One edit over whole lines around the requested ones (`format_range`: the smallest run of
/// lines around them that can be laid out anew in its context and keeps the data and comments);
/// null as for formatting, when those lines are formatted already and when no such edit exists.
asio::awaitable<nlohmann::json> range_formatting(std::shared_ptr<Backend> backend,
                                                 RangeFormattingParams params);

} // namespace server
