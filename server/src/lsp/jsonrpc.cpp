/*
 * Turns a message body into a typed message, and ids, results and errors back into message text.
 * Incoming bodies go through decode, which finishes the parsing pass and hands the value to
 * classify; that checks the envelope first, then moves the payload out of the value. Malformed
 * input comes back as a variant alternative, so callers branch on the type. The text builders work
 * the other way and share id_to_json, so an id keeps its integer or string form in a reply.
 */
#include "lsp/jsonrpc.hpp"

#include "lsp/json_text.hpp"

#include <cassert>
#include <limits>
#include <utility>

namespace lsp::jsonrpc {
namespace {

using json = nlohmann::json;

std::optional<ResponseError> read_error(const json& error);
json take_params(json& object);

} // namespace

std::optional<RequestId> read_id(const json& id) {
  if (id.is_string())
    return RequestId{id.get_ref<const std::string&>()};
  // is_number_integer() is also true for unsigned storage, so that case is excluded here and gets
  // its own range check below.
  if (id.is_number_integer() && !id.is_number_unsigned())
    return RequestId{id.get<std::int64_t>()};
  if (id.is_number_unsigned()) {
    auto n = id.get<std::uint64_t>();
    // 9223372036854775807 is the largest id taken; 9223372036854775808 yields no id instead of
    // wrapping to a negative one.
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return RequestId{static_cast<std::int64_t>(n)};
  }
  return std::nullopt;
}

namespace {

std::optional<ResponseError> read_error(const json& error) {
  if (!error.is_object())
    return std::nullopt;
  auto code = error.find("code");
  auto message = error.find("message");
  if (code == error.end() || message == error.end() || !message->is_string())
    return std::nullopt;
  if (!code->is_number_integer())
    return std::nullopt;
  // Has to come before the cast to 64 signed bits: 18446744073709551615 would turn into -1 there
  // and pass the range check below.
  if (code->is_number_unsigned() &&
      code->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  auto wide = code->is_number_unsigned() ? static_cast<std::int64_t>(code->get<std::uint64_t>())
                                         : code->get<std::int64_t>();
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
    return std::nullopt;
  return ResponseError{static_cast<int>(wide), message->get<std::string>()};
}

json take_params(json& object) {
  auto it = object.find("params");
  if (it == object.end())
    return json();
  // Only the value is moved out; the key stays in the object, so iterators the caller holds remain
  // valid.
  return std::move(*it);
}

} // namespace

Message classify(json value) {
  if (!value.is_object())
    return Invalid{};
  auto version = value.find("jsonrpc");
  if (version == value.end() || !version->is_string() || *version != "2.0")
    return Invalid{};
  auto method = value.find("method");
  auto id = value.find("id");
  // A "method" member alone decides the kind: "result" or "error" beside it is ignored.
  if (method != value.end()) {
    if (!method->is_string())
      return Invalid{};
    std::string name = std::move(method->get_ref<std::string&>());
    if (id == value.end())
      return Notification{std::move(name), take_params(value)};
    // An "id" that is present but unreadable, null included, makes the message invalid; it does
    // not turn it into a notification.
    auto request_id = read_id(*id);
    if (!request_id)
      return Invalid{};
    return Request{std::move(*request_id), std::move(name), take_params(value)};
  }
  if (id == value.end())
    return Invalid{};
  std::optional<RequestId> response_id;
  // A null id is accepted and leaves response_id empty, while an id such as 1.5 is invalid.
  if (!id->is_null()) {
    response_id = read_id(*id);
    if (!response_id)
      return Invalid{};
  }
  auto result = value.find("result");
  auto error = value.find("error");
  // True when both members are missing or both are present, so exactly one gets past. "result":
  // null counts as present, because the key is looked up and not its value.
  if ((result == value.end()) == (error == value.end()))
    return Invalid{};
  if (result != value.end())
    return Response{std::move(response_id), std::move(*result)};
  auto response_error = read_error(*error);
  if (!response_error)
    return Invalid{};
  return Response{std::move(response_id), yaml_parser::unexpected(std::move(*response_error))};
}

Message decode(std::string body) { return decode(std::move(body), BodyPass()); }

Message decode(std::string body, BodyPass begun) {
  auto value = std::move(begun).finish(std::move(body));
  if (!value)
    return Unparsable{};
  return classify(std::move(*value));
}

json id_to_json(const RequestId& id) {
  if (auto* n = std::get_if<std::int64_t>(&id))
    return *n;
  return std::get<std::string>(id);
}

namespace {

// For id 7 this gives {"id":7,"jsonrpc":"2.0","result": and the caller appends the value and the
// closing brace. Dumping the id quotes and escapes string ids.
std::string result_head(const RequestId& id) {
  std::string head = "{\"id\":";
  head += dump_json(id_to_json(id));
  head += ",\"jsonrpc\":\"2.0\",\"result\":";
  return head;
}

} // namespace

std::string result_text(const RequestId& id, Result result) {
  if (auto* written = std::get_if<JsonText>(&result)) {
    // The message is the result's own buffer with the head put in front: moved in place when
    // its capacity allows, otherwise copied once.
    std::string out = std::move(*written).release();
    const std::string head = result_head(id);
    // The extra byte is for the closing brace, so neither the insert nor the append reallocates
    // after this.
    out.reserve(head.size() + out.size() + 1);
    out.insert(0, head);
    out += '}';
    return out;
  }
  // Members in the order the JSON layer writes them, as the head above has them.
  json message = json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id_to_json(id);
  message["result"] = std::move(std::get<json>(result));
  return dump_json(message);
}

std::string error_text(const std::optional<RequestId>& id, const ResponseError& error) {
  json message = json::object();
  message["jsonrpc"] = "2.0";
  // An absent id is written as an explicit null; the member is not left out.
  message["id"] = id ? id_to_json(*id) : json();
  message["error"] = json{{"code", error.code}, {"message", error.message}};
  return dump_json(message);
}

std::string request_text(const RequestId& id, std::string_view method, json params) {
  json message = json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id_to_json(id);
  message["method"] = method;
  // Leaving the member out loses nothing for a reader like classify, which yields null params
  // either way.
  if (!params.is_null())
    message["params"] = std::move(params);
  return dump_json(message);
}

std::string notification_text(std::string_view method, json params) {
  json message = json::object();
  message["jsonrpc"] = "2.0";
  message["method"] = method;
  if (!params.is_null())
    message["params"] = std::move(params);
  return dump_json(message);
}

} // namespace lsp::jsonrpc

namespace lsp {

JsonText JsonText::written(std::string text) {
  // The whole point of a written text is not to read it again; a build with assertions reads it
  // once, so a writer that breaks its promise is caught by the tests.
  assert(nlohmann::json::accept(text) && "a written JSON text must be one valid JSON value");
  return JsonText(std::move(text));
}

} // namespace lsp
