/*
 * Answers four editor requests by turning the results of `decorators` into protocol JSON. Links
 * and colors wait for the document's stored snapshot and turn byte spans into editor positions
 * through its line index; presentations need only the request's color, and the code lens only the
 * schema association. Having nothing to show is answered by null for links and lenses, but by an
 * empty array for colors.
 */
#include "server/decorator_handlers.hpp"

#include <nlohmann/json.hpp>

#include "decorators/code_lens.hpp"
#include "decorators/document_links.hpp"
#include "lsp_types/position.hpp"
#include "server/backend.hpp"
#include "url/url.hpp"

namespace server {

namespace {

using nlohmann::json;

json to_json(const decorators::color::Color& color) {
  return json{
      {"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

} // namespace

// Runs wholly in this coroutine, without the pool that `document_color` uses.
asio::awaitable<json> document_link(std::shared_ptr<Backend> backend, DecoratorParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  const auto snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return json(nullptr);
  // A URI that does not parse leaves `base` empty, and the links are then collected with a null
  // base instead of the request failing.
  const auto base = url::parse(snapshot->uri());
  // One list for all documents of the text, so the links come out in document order.
  std::vector<decorators::document_links::DocumentLink> links;
  for (const auto& document : snapshot->documents())
    decorators::document_links::collect_node_links(document.root, base ? &*base : nullptr, links,
                                                   snapshot->line_index());
  if (links.empty())
    co_return json(nullptr);
  json out = json::array();
  for (const auto& link : links) {
    json item{{"range", lsp_types::to_json(lsp_types::range_of(snapshot->line_index(), link.span))},
              {"target", link.target.href()}};
    // The member is left out, not sent as null, when the link has no tooltip.
    if (link.tooltip)
      item["tooltip"] = *link.tooltip;
    out.push_back(std::move(item));
  }
  co_return out;
}

asio::awaitable<json> document_color(std::shared_ptr<Backend> backend, DecoratorParams params) {
  // Made before the first check, so that both early returns answer `[]`.
  json out = json::array();
  if (!backend->settings().effective_color_decorators())
    co_return out;
  // The stored snapshot holds the documents a fresh parse of its text would give.
  auto waiting = backend->ready_snapshot(params.uri);
  const auto snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return out;
  // Every scalar of the text is read: on the pool for a large text, the answer included.
  auto finding = backend->pure_work().run(snapshot->text().size(), [snapshot] {
    // The lambda holds the snapshot by value, which keeps the index and the document trees alive
    // while the pool works on them.
    const auto& index = snapshot->line_index();
    std::vector<decorators::color::ColorMatch> matches;
    for (const auto& document : snapshot->documents())
      decorators::color::walk_node_value(document.root, matches, index);
    // An array from the start: a text without colors still gives `[]`.
    json found = json::array();
    for (const auto& match : matches)
      found.push_back(json{{"range", lsp_types::to_json(lsp_types::range_of(index, match.span))},
                           {"color", to_json(match.color)}});
    return found;
  });
  out = co_await std::move(finding);
  co_return out;
}

asio::awaitable<json> color_presentation(std::shared_ptr<Backend>, ColorPresentationParams params) {
  json out = json::array();
  // Only the label is sent, without a text edit; the protocol has the editor insert the label
  // itself in that case.
  for (auto& presentation : decorators::color::color_presentations(params.color))
    out.push_back(json{{"label", std::move(presentation.label)}});
  co_return out;
}

asio::awaitable<json> code_lens(std::shared_ptr<Backend> backend, DecoratorParams params) {
  // The association alone decides whether there is an answer. Its schema may still be null while a
  // download is pending, so it is handed on as a plain pointer beside the URL.
  const auto schema = backend->document_schema(params.uri);
  if (!schema)
    co_return json(nullptr);
  // The lens stands at the text's start: (0, 0) in any text, so no snapshot is awaited for it.
  const yaml_parser::LineIndex empty_text{std::string_view()};
  json out = json::array();
  for (const auto& lens : decorators::code_lens::code_lenses(schema->url, schema->schema.get())) {
    // Filled separately so that `arguments` is a list whatever the number of arguments, `[]` for
    // none.
    json arguments = json::array();
    for (const auto& argument : lens.command.arguments)
      arguments.push_back(argument);
    out.push_back(json{{"range", lsp_types::to_json(lsp_types::range_of(empty_text, lens.span))},
                       {"command",
                        {{"title", lens.command.title},
                         {"command", lens.command.command},
                         {"arguments", std::move(arguments)}}}});
  }
  co_return out.empty() ? json(nullptr) : out;
}

} // namespace server
