#include "server/on_type_handlers.hpp"

#include <algorithm>

#include "editing/on_type/on_type_formatting.hpp"
#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "server/params.hpp"

namespace server {

using nlohmann::json;

asio::awaitable<json> on_type_formatting(std::shared_ptr<Backend> backend,
                                         OnTypeFormattingParams params) {
  if (!backend->settings().effective_format_enable())
    co_return nullptr;
  auto waiting = backend->ready_snapshot(params.uri);
  auto snapshot = co_await std::move(waiting);
  // A line past the text's last names no line the editor just opened: the position would only
  // clamp to the text's end.
  if (!snapshot || params.line >= snapshot->line_index().line_count())
    co_return nullptr;
  const auto& index = snapshot->line_index();
  auto edits = editing::on_type_formatting::format_on_type(
      index, snapshot->documents(), lsp_types::offset_of(index, {params.line, params.character}),
      params.ch, params.tab_size);
  if (edits.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& edit : edits)
    out.push_back({{"range", lsp_types::to_json(lsp_types::range_of(index, edit.span))},
                   {"newText", edit.new_text}});
  co_return out;
}

} // namespace server
