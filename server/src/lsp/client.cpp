#include "lsp/client.hpp"

#include "lsp/client_channel.hpp"
#include "lsp/jsonrpc.hpp"

#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace lsp {

Client::Client(std::shared_ptr<detail::ClientChannel> channel) : channel_(std::move(channel)) {}

void Client::send_notification(std::string method, nlohmann::json params) const {
  if (!channel_)
    return;
  // Encode on the caller's thread; the channel itself is touched only on the io thread.
  std::string text = jsonrpc::notification_text(method, std::move(params));
  asio::post(channel_->io, [channel = channel_, text = std::move(text)]() mutable {
    if (channel->can_send())
      channel->write(std::move(text));
  });
}

void Client::send_notification_text(std::string method, std::string params_text) const {
  if (!channel_)
    return;
  std::string text = jsonrpc::notification_text(method, nlohmann::json());
  // {"jsonrpc":"2.0","method":"..."} becomes {"jsonrpc":"2.0","method":"...","params":...}:
  // "params" sorts last, so the message reads as the tree form would.
  text.pop_back();
  text += ",\"params\":";
  text += params_text;
  text += '}';
  asio::post(channel_->io, [channel = channel_, text = std::move(text)]() mutable {
    if (channel->can_send())
      channel->write(std::move(text));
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
  channel->write(jsonrpc::request_text(RequestId{id}, method, std::move(params)));
  asio::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  co_await pending->wake.async_wait(token);
  channel->pending.erase(id);
  if (pending->answer)
    co_return std::move(*pending->answer);
  co_return yaml_parser::unexpected(request_cancelled());
}

} // namespace lsp
