// JSON-RPC 2.0 messages: classifying one decoded body as a request, a notification, a response
// or something invalid, and building the texts of outgoing messages. Knows no method names and no
// protocol state; the server core decides what each message means.
#pragma once

#include "lsp/answer.hpp"
#include "lsp/error.hpp"
#include "lsp/json_text.hpp"
#include "lsp/request_id.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lsp::jsonrpc {

/// A body that is not one JSON value, or nests too deep: answered "Parse error", id null.
struct Unparsable {};
/// A JSON value that is no JSON-RPC 2.0 message: answered "Invalid request", id null.
struct Invalid {};

/// "params" absent and "params": null are the same: `params` is null then.
struct Request {
  RequestId id;
  std::string method;
  nlohmann::json params;
};
struct Notification {
  std::string method;
  nlohmann::json params;
};
/// An answer from the peer to a request we sent. `id` is absent when the peer wrote null.
struct Response {
  std::optional<RequestId> id;
  Answer outcome;
};

using Message = std::variant<Unparsable, Invalid, Request, Notification, Response>;

/// Classifies a decoded JSON value. Requires "jsonrpc": "2.0" and an object (batches are not
/// used by the protocol and are invalid). Request ids are integers that fit 64 bits or strings;
/// a response's "error" needs an integer "code" and a string "message". Consumes `value` so that
/// params move instead of being copied. Never throws, except std::bad_alloc.
Message classify(nlohmann::json value);

/// parse_json + classify; consumes the body (its buffer may become the value of a string).
Message decode(std::string body);
/// The same, for a body whose decoding pass `begun` was begun while it arrived.
Message decode(std::string body, BodyPass begun);

/// A request id from JSON: a string, or an integer that fits 64 signed bits; absent otherwise
/// (floats, larger integers, null, structures).
std::optional<RequestId> read_id(const nlohmann::json& id);

nlohmann::json id_to_json(const RequestId& id);

/// Texts of outgoing messages. `id` absent means null. A result given as `JsonText` becomes the
/// message with the envelope put around it, in its own buffer when it has room to spare (else
/// copied once), its bytes unchanged.
std::string result_text(const RequestId& id, Result result);
std::string error_text(const std::optional<RequestId>& id, const ResponseError& error);
/// A params value that is null is left out.
std::string request_text(const RequestId& id, std::string_view method, nlohmann::json params);
std::string notification_text(std::string_view method, nlohmann::json params);

} // namespace lsp::jsonrpc
