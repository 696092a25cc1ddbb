#include "server/formatting_handlers.hpp"

#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "server/backend.hpp"
#include "server/format_options.hpp"

#include "server/params.hpp"

namespace server {

namespace {

using nlohmann::json;

/// The document URI and options.tabSize, shared by both requests.
lsp::Decoded<FormattingParams> uri_and_tab_size(const json& params) {
  const json* doc = member(params, "textDocument");
  if (doc == nullptr)
    return missing("textDocument");
  const json* uri = member(*doc, "uri");
  if (uri == nullptr)
    return missing("uri");
  auto normalized = normalize_uri(*uri);
  if (!normalized)
    return normalized.error();
  const json* options = member(params, "options");
  if (options == nullptr)
    return missing("options");
  const json* tab_size = member(*options, "tabSize");
  if (tab_size == nullptr)
    return missing("tabSize");
  if (!tab_size->is_number_unsigned() &&
      !(tab_size->is_number_integer() && tab_size->get<std::int64_t>() >= 0))
    return wrong_type("tabSize", "an unsigned integer");
  return FormattingParams{std::move(normalized).value(), tab_size->get<std::uint64_t>()};
}

/// The document's snapshot and the formatted text, or nothing when formatting is off, the
/// document is not open or formatting changes nothing.
struct Formatted {
  document_store::SharedSnapshot snapshot;
  std::string text;
};

std::optional<Formatted> format_document(Backend& backend, const std::string& uri,
                                         std::uint64_t tab_size) {
  const Settings settings = backend.settings();
  if (!settings.effective_format_enable())
    return std::nullopt;
  auto snapshot = backend.snapshot(uri);
  if (snapshot == nullptr)
    return std::nullopt;
  const auto options = format_options(settings, *snapshot, tab_size);
  // The formatter loads the text itself (a text that does not load comes back unchanged).
  std::string formatted = editing::formatter::format_yaml(snapshot->text(), options);
  if (formatted == snapshot->text())
    return std::nullopt;
  return Formatted{std::move(snapshot), std::move(formatted)};
}

json text_edit(const lsp_types::Range& range, std::string new_text) {
  return json::array(
      {json{{"range", lsp_types::to_json(range)}, {"newText", std::move(new_text)}}});
}

} // namespace

lsp::Decoded<FormattingParams> decode_formatting(json params) { return uri_and_tab_size(params); }

lsp::Decoded<RangeFormattingParams> decode_range_formatting(json params) {
  auto base = uri_and_tab_size(params);
  if (!base)
    return base.error();
  const json* range = member(params, "range");
  if (range == nullptr)
    return missing("range");
  const auto parsed = lsp_types::range_from_json(*range);
  if (!parsed)
    return wrong_type("range", "a range");
  return RangeFormattingParams{std::move(base->uri), base->tab_size, parsed->start.line,
                               parsed->end.line};
}

asio::awaitable<json> formatting(std::shared_ptr<Backend> backend, FormattingParams params) {
  auto formatted = format_document(*backend, params.uri, params.tab_size);
  if (!formatted)
    co_return json(nullptr);
  // The end of the text in the editor's own terms: right for every line break and for a last
  // line of characters wider than one byte.
  const auto& index = formatted->snapshot->line_index();
  const lsp_types::Range whole{
      {0, 0},
      lsp_types::position_at(index,
                             static_cast<std::uint32_t>(formatted->snapshot->text().size()))};
  co_return text_edit(whole, std::move(formatted->text));
}

asio::awaitable<json> range_formatting(std::shared_ptr<Backend> backend,
                                       RangeFormattingParams params) {
  auto formatted = format_document(*backend, params.uri, params.tab_size);
  if (!formatted)
    co_return json(nullptr);
  const auto& snapshot = *formatted->snapshot;
  auto edit = editing::formatter::range_edit(snapshot.text(), formatted->text, params.start_line,
                                             params.end_line);
  if (!edit)
    co_return json(nullptr);
  const auto& index = snapshot.line_index();
  const auto offset_of_line = [&](std::uint32_t line) {
    return line < index.line_count() ? index.line_start(line)
                                     : static_cast<std::uint32_t>(snapshot.text().size());
  };
  const lsp_types::Range lines{lsp_types::position_at(index, offset_of_line(edit->start_line)),
                               lsp_types::position_at(index, offset_of_line(edit->end_line))};
  co_return text_edit(lines, std::move(edit->new_text));
}

} // namespace server
