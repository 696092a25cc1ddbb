#include "lsp/client.hpp"

#include "lsp/client_channel.hpp"
#include "lsp/json_text.hpp"
#include "lsp/jsonrpc.hpp"

#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace lsp {
namespace {

constexpr std::string_view publish_diagnostics = "textDocument/publishDiagnostics";

// The supersede key of a notification: diagnostics for one URI make the unsent ones for that URI
// stale, so they share a key; every other message has none and is never replaced.
std::string key_of(std::string_view method, std::string_view uri_json) {
  if (method != publish_diagnostics || uri_json.empty())
    return std::string();
  std::string key(method);
  key += ' ';
  key += uri_json;
  return key;
}

// The "uri" member's value, as JSON text, when it is the last member of the params text (as the
// server writes them: members in sorted order); empty otherwise, which only means no replacing.
// Read from the end, so a long diagnostics list before it is never scanned.
std::string_view trailing_uri(std::string_view params) {
  while (!params.empty() && (params.back() == ' ' || params.back() == '\n'))
    params.remove_suffix(1);
  if (params.size() < 2 || params.back() != '}' || params[params.size() - 2] != '"')
    return {};
  const std::size_t close = params.size() - 2;
  // The string's opening quote: the nearest quote before that is not escaped, that is, not
  // preceded by an odd number of backslashes.
  std::size_t open = close;
  for (;;) {
    open = params.rfind('"', open - 1);
    if (open == std::string_view::npos || open == 0)
      return {};
    std::size_t slashes = 0;
    while (open - slashes > 0 && params[open - slashes - 1] == '\\')
      ++slashes;
    if (slashes % 2 == 0)
      break;
  }
  // Before it `"uri":`, and before that the `{` or `,` that shows the key is a key.
  const std::string_view member = ",\"uri\":";
  if (open < member.size())
    return {};
  const std::string_view before = params.substr(open - member.size(), member.size());
  if (before.substr(1) != member.substr(1) || (before[0] != ',' && before[0] != '{'))
    return {};
  return params.substr(open, close + 1 - open);
}

} // namespace

Client::Client(std::shared_ptr<detail::ClientChannel> channel) : channel_(std::move(channel)) {}

void Client::send_notification(std::string method, nlohmann::json params) const {
  if (!channel_)
    return;
  // Encode on the caller's thread; the channel itself is touched only on the io thread.
  std::string key;
  if (method == publish_diagnostics && params.is_object()) {
    auto uri = params.find("uri");
    if (uri != params.end() && uri->is_string())
      key = key_of(method, dump_json(*uri)); // the same JSON text as in a params text
  }
  std::string text = jsonrpc::notification_text(method, std::move(params));
  asio::post(channel_->io,
             [channel = channel_, text = std::move(text), key = std::move(key)]() mutable {
               if (channel->can_send())
                 channel->write(std::move(text), std::move(key));
             });
}

std::string Client::notification_head(std::string_view method) {
  std::string text = jsonrpc::notification_text(method, nlohmann::json());
  // {"jsonrpc":"2.0","method":"..."} becomes {"jsonrpc":"2.0","method":"...","params":...}:
  // "params" sorts last, so the message reads as the tree form would.
  text.pop_back();
  text += ",\"params\":";
  return text;
}

void Client::send_notification_text(std::string_view method, std::string message) const {
  if (!channel_)
    return;
  std::string key = key_of(method, trailing_uri(message));
  message += '}';
  asio::post(channel_->io,
             [channel = channel_, text = std::move(message), key = std::move(key)]() mutable {
               if (channel->can_send())
                 channel->write(std::move(text), std::move(key));
             });
}

asio::awaitable<Answer> Client::send_request(std::string method, nlohmann::json params) const {
  std::shared_ptr<detail::ClientChannel> channel = channel_;
  if (!channel || channel->closed)
    co_return yaml_parser::unexpected(request_cancelled());
  if (!channel->can_send())
    co_return yaml_parser::unexpected(server_not_initialized());
  auto pending = std::make_shared<detail::ClientChannel::Pending>(channel->io);
  std::int64_t id = channel->next_id++;
  channel->pending.emplace(id, pending);
  channel->write(jsonrpc::request_text(RequestId{id}, method, std::move(params)), std::string());
  asio::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  co_await pending->wake.async_wait(token);
  channel->pending.erase(id);
  if (pending->answer)
    co_return std::move(*pending->answer);
  co_return yaml_parser::unexpected(request_cancelled());
}

} // namespace lsp
