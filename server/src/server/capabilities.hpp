// What the server announces to `initialize`, derived from the method table: a provider is
// announced exactly when its method is routed, so an editor never asks for something that then
// fails with "Method not found". A method is added in one place (methods.cpp) and its
// capability here, once.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "lsp/method_table.hpp"

namespace server {

/// The ServerCapabilities record for the methods `table` routes (without "positionEncoding",
/// which depends on the client and is added by `initialize`).
nlohmann::json capabilities_of(const lsp::MethodTable& table);

} // namespace server
