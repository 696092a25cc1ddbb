/*
 * Answers one hover request as a chain of early exits: the schema is looked up and the hover
 * worked out only once the setting is on and the awaited snapshot holds documents.
 */
#include "server/hover_handlers.hpp"

#include "hover/hover.hpp"
#include "lsp_types/position.hpp"

namespace server {

asio::awaitable<nlohmann::json> hover(std::shared_ptr<Backend> backend, HoverParams params) {
  if (!backend->settings().effective_hover())
    co_return nullptr;
  auto waiting = backend->ready_snapshot(params.uri);
  auto snapshot = co_await std::move(waiting);
  if (!snapshot || snapshot->documents().empty())
    co_return nullptr;
  // Shared, never copied: the compiled schema is immutable.
  schema::SchemaPtr schema;
  if (auto associated = backend->document_schema(params.uri))
    schema = std::move(associated->schema);
  // `schema` has to outlive this call: `hover_at` gets only the raw pointer, which is null when no
  // schema was found.
  auto answer =
      hover::hover_at(snapshot->documents(),
                      lsp_types::offset_of(snapshot->line_index(), params.position), schema.get());
  if (!answer)
    co_return nullptr;
  co_return nlohmann::json{
      {"contents", {{"kind", "markdown"}, {"value", std::move(answer->markdown)}}}};
}

} // namespace server
