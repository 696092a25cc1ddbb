/*
 * Builds each error answer as a new value that pairs a code with its message, sharing no state
 * between calls.
 */
#include "lsp/error.hpp"

#include <utility>

namespace lsp {

ResponseError parse_error() { return {error_code::parse_error, "Parse error"}; }
ResponseError invalid_request() { return {error_code::invalid_request, "Invalid request"}; }
ResponseError method_not_found() { return {error_code::method_not_found, "Method not found"}; }
// Same code as `invalid_params`, so only the message tells the two apart.
ResponseError missing_params() { return {error_code::invalid_params, "Missing params field"}; }
ResponseError invalid_params(std::string description) {
  // The description is this function's own copy, so moving it avoids a second one.
  return {error_code::invalid_params, std::move(description)};
}
ResponseError internal_error() { return {error_code::internal_error, "Internal error"}; }
ResponseError server_not_initialized() {
  return {error_code::server_not_initialized, "Server not initialized"};
}
ResponseError request_cancelled() { return {error_code::request_cancelled, "Canceled"}; }

} // namespace lsp
