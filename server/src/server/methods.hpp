// The routing table: each LSP method the server handles, its params decoder and the Backend
// handler it goes to. Methods not listed here get the framework's defaults ("Method not found"
// for a request, nothing for a notification).
#pragma once

#include <memory>

#include "lsp/method_table.hpp"
#include "server/backend.hpp"

namespace server {

lsp::MethodTable make_method_table(std::shared_ptr<Backend> backend);

} // namespace server
