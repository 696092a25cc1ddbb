#include "server/on_type_handlers.hpp"

#include <algorithm>

#include "editing/on_type/on_type_formatting.hpp"
#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "server/params.hpp"

namespace server {

using nlohmann::json;

lsp::Decoded<OnTypeFormattingParams> decode_on_type_formatting(json params) {
  if (!params.is_object())
    return yaml_parser::unexpected(lsp::DecodeError{"params must be an object"});
  auto uri = text_document_uri(params);
  if (!uri)
    return yaml_parser::unexpected(uri.error());
  auto where = request_position(params);
  if (!where)
    return yaml_parser::unexpected(where.error());
  auto ch = params.find("ch");
  if (ch == params.end() || !ch->is_string())
    return yaml_parser::unexpected(lsp::DecodeError{"missing or invalid `ch`"});
  OnTypeFormattingParams out{std::move(*uri), where->line, where->character, ch->get<std::string>(),
                             0};
  // Only the tab size of the options is read; anything but a non-negative integer counts as
  // unset (the indentation unit then defaults).
  if (auto options = params.find("options"); options != params.end() && options->is_object())
    if (auto tab = options->find("tabSize"); tab != options->end() && tab->is_number_unsigned())
      out.tab_size = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(tab->get<std::uint64_t>(), UINT32_MAX));
  return out;
}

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
