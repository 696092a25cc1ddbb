// JSON-RPC error answers: the codes and exact messages the framework gives on its own, as values.
// Turning them into JSON is the job of jsonrpc.hpp.
#pragma once

#include <string>

namespace lsp {

/// Error codes of JSON-RPC 2.0 and of the Language Server Protocol.
namespace error_code {
inline constexpr int parse_error = -32700;
inline constexpr int invalid_request = -32600;
inline constexpr int method_not_found = -32601;
inline constexpr int invalid_params = -32602;
inline constexpr int internal_error = -32603;
inline constexpr int server_not_initialized = -32002;
inline constexpr int request_cancelled = -32800;
} // namespace error_code

/// The "error" member of a response: code and message (no "data").
struct ResponseError {
  int code = 0;
  std::string message;
  friend bool operator==(const ResponseError&, const ResponseError&) = default;
};

ResponseError parse_error();      ///< -32700 "Parse error"
ResponseError invalid_request();  ///< -32600 "Invalid request"
ResponseError method_not_found(); ///< -32601 "Method not found"
ResponseError missing_params();   ///< -32602 "Missing params field"
/// -32602 with the parameter decoder's description of the problem.
ResponseError invalid_params(std::string description);
ResponseError internal_error();         ///< -32603 "Internal error"
ResponseError server_not_initialized(); ///< -32002 "Server not initialized"
ResponseError request_cancelled();      ///< -32800 "Canceled"

} // namespace lsp
