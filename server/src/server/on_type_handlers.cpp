#include "server/on_type_handlers.hpp"

#include <algorithm>

#include "editing/on_type/on_type_formatting.hpp"
#include "lsp_types/basic.hpp"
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
  auto snapshot = backend->snapshot(params.uri);
  if (!snapshot)
    co_return nullptr;
  auto edits = editing::on_type_formatting::format_on_type(
      snapshot->line_index(), snapshot->documents(), params.line, params.character, params.ch,
      params.tab_size);
  if (edits.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& edit : edits)
    out.push_back({{"range", lsp_types::to_json(lsp_types::Range{{edit.line, 0},
                                                                 {edit.line, edit.end_character}})},
                   {"newText", edit.new_text}});
  co_return out;
}

} // namespace server
