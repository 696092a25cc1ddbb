// Binders that put typed handlers into a MethodTable: the framework decodes "params" with the
// method's decoder, turns a decoding failure into -32602 with the decoder's description (a
// notification is dropped instead) and encodes the result. Include only where the table is built.
#pragma once

#include "lsp/method_table.hpp"
#include "yaml_parser/expected.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <utility>

namespace lsp {

/// A decoder's description of why "params" do not fit the method.
struct DecodeError {
  std::string description;
};

/// What a params decoder returns: `(nlohmann::json) -> Decoded<P>`.
template <class P> using Decoded = yaml_parser::Expected<P, DecodeError>;

namespace detail {

template <class Decode>
using decoded_params_t =
    typename std::remove_cvref_t<std::invoke_result_t<Decode&, nlohmann::json&&>>::value_type;

// Free coroutines rather than coroutine lambdas: each frame owns copies of the decoder and the
// handler, so nothing it uses lives in a closure that might go away first.
// A handler's result is a JSON value or a `Result` (a value or a text written ahead).
template <class Decode, class Handler>
asio::awaitable<Reply> run_request(Decode decode, Handler handler, nlohmann::json params) {
  auto decoded = decode(std::move(params));
  if (!decoded)
    co_return yaml_parser::unexpected(invalid_params(std::move(decoded.error().description)));
  auto job = handler(std::move(*decoded));
  auto result = co_await std::move(job);
  co_return Reply{std::in_place, std::move(result)};
}

template <class Handler> asio::awaitable<Reply> run_plain_request(Handler handler) {
  auto job = handler();
  auto result = co_await std::move(job);
  co_return Reply{std::in_place, std::move(result)};
}

template <class Decode, class Handler>
asio::awaitable<void> run_notification(Decode decode, Handler handler, nlohmann::json params) {
  auto decoded = decode(std::move(params));
  if (!decoded)
    co_return; // dropped, as unknown params are
  auto job = handler(std::move(*decoded));
  co_await std::move(job);
}

template <class Handler> asio::awaitable<void> run_plain_notification(Handler handler) {
  auto job = handler();
  co_await std::move(job);
}

} // namespace detail

/// A request with params: `decode(nlohmann::json) -> Decoded<P>`,
/// `handler(P) -> asio::awaitable<nlohmann::json>` (or `asio::awaitable<Result>`).
template <class Decode, class Handler>
void add_request(MethodTable& table, std::string method, Decode decode, Handler handler) {
  static_assert(std::is_invocable_v<Handler&, detail::decoded_params_t<Decode>&&>);
  table.on_request(std::move(method), Params::required, [decode, handler](nlohmann::json params) {
    return detail::run_request(decode, handler, std::move(params));
  });
}

/// A request whose params are ignored: `handler() -> asio::awaitable<nlohmann::json>` (or
/// `asio::awaitable<Result>`).
template <class Handler> void add_request(MethodTable& table, std::string method, Handler handler) {
  table.on_request(std::move(method), Params::ignored,
                   [handler](nlohmann::json) { return detail::run_plain_request(handler); });
}

/// A notification with params: `decode` as for requests, `handler(P) -> asio::awaitable<void>`.
template <class Decode, class Handler>
void add_notification(MethodTable& table, std::string method, Decode decode, Handler handler) {
  static_assert(std::is_invocable_v<Handler&, detail::decoded_params_t<Decode>&&>);
  table.on_notification(std::move(method), Params::required,
                        [decode, handler](nlohmann::json params) {
                          return detail::run_notification(decode, handler, std::move(params));
                        });
}

/// A notification whose params are ignored: `handler() -> asio::awaitable<void>`.
template <class Handler>
void add_notification(MethodTable& table, std::string method, Handler handler) {
  table.on_notification(std::move(method), Params::ignored, [handler](nlohmann::json) {
    return detail::run_plain_notification(handler);
  });
}

} // namespace lsp
