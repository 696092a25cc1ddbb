#include "server/hover_handlers.hpp"

#include "hover/hover.hpp"

namespace server {

lsp::Decoded<HoverParams> decode_hover(nlohmann::json params) {
  if (!params.is_object())
    return lsp::DecodeError{"invalid type for `params`, expected an object"};
  auto document = params.find("textDocument");
  if (document == params.end())
    return lsp::DecodeError{"missing field `textDocument`"};
  if (!document->is_object())
    return lsp::DecodeError{"invalid type for `textDocument`, expected an object"};
  auto uri_field = document->find("uri");
  if (uri_field == document->end())
    return lsp::DecodeError{"missing field `uri`"};
  auto uri = normalize_uri(*uri_field);
  if (!uri)
    return uri.error();
  auto position_field = params.find("position");
  if (position_field == params.end())
    return lsp::DecodeError{"missing field `position`"};
  auto position = lsp_types::position_from_json(*position_field);
  if (!position)
    return lsp::DecodeError{"invalid type for `position`, expected a Position"};
  return HoverParams{std::move(uri).value(), *position};
}

asio::awaitable<nlohmann::json> hover(std::shared_ptr<Backend> backend, HoverParams params) {
  if (!backend->settings().effective_hover())
    co_return nullptr;
  auto snapshot = backend->snapshot(params.uri);
  if (!snapshot || snapshot->documents().empty())
    co_return nullptr;
  // Shared, never copied: the compiled schema is immutable.
  schema::SchemaPtr schema;
  if (auto associated = backend->document_schema(params.uri))
    schema = std::move(associated->schema);
  auto answer = hover::hover_at(snapshot->documents(), params.position, schema.get());
  if (!answer)
    co_return nullptr;
  co_return nlohmann::json{
      {"contents", {{"kind", "markdown"}, {"value", std::move(answer->markdown)}}}};
}

} // namespace server
