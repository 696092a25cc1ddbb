#include "server/formatting_handlers.hpp"

#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "server/backend.hpp"
#include "server/request_format_options.hpp"

namespace server {

namespace {

using nlohmann::json;

/// The document's snapshot and its formatting options, or nothing when formatting is off, the
/// document is not open or its text does not load (such a text is never formatted).
struct Formattable {
  document_store::SharedSnapshot snapshot;
  editing::formatter::YamlFormatOptions options;
};

asio::awaitable<std::optional<Formattable>> formattable(Backend& backend, const std::string& uri,
                                                        std::uint64_t tab_size) {
  const Settings settings = backend.settings();
  if (!settings.effective_format_enable())
    co_return std::nullopt;
  auto waiting = backend.ready_snapshot(uri);
  auto snapshot = co_await std::move(waiting);
  if (snapshot == nullptr || !snapshot->loaded())
    co_return std::nullopt;
  // The EditorConfig lookup stays here, with the settings; only the layout goes to the pool.
  auto options = request_format_options(settings, *snapshot, tab_size);
  co_return Formattable{std::move(snapshot), options};
}

/// One replacement of a range by a text, in the editor's terms.
struct Edit {
  lsp_types::Range range;
  std::string new_text;
};

json text_edit(const lsp_types::Range& range, std::string new_text) {
  return json::array(
      {json{{"range", lsp_types::to_json(range)}, {"newText", std::move(new_text)}}});
}

} // namespace

asio::awaitable<json> formatting(std::shared_ptr<Backend> backend, FormattingParams params) {
  auto finding = formattable(*backend, params.uri, params.tab_size);
  auto target = co_await std::move(finding);
  if (!target)
    co_return json(nullptr);
  const std::size_t text_bytes = target->snapshot->text().size();
  // Pure work on the immutable snapshot: on the pool for a large text.
  auto laying_out = backend->pure_work().run(
      text_bytes,
      [snapshot = std::move(target->snapshot), options = target->options]() -> std::optional<Edit> {
        // The stored tree is formatted as it is: the text is not loaded again.
        std::string formatted =
            editing::formatter::format_yaml(snapshot->text(), snapshot->documents(), options);
        if (formatted == snapshot->text())
          return std::nullopt;
        // The end of the text in the editor's own terms: right for every line break and for a
        // last line of characters wider than one byte.
        const auto& index = snapshot->line_index();
        const lsp_types::Range whole{
            {0, 0},
            lsp_types::position_at(index, static_cast<std::uint32_t>(snapshot->text().size()))};
        return Edit{whole, std::move(formatted)};
      });
  std::optional<Edit> edit = co_await std::move(laying_out);
  if (!edit)
    co_return json(nullptr);
  co_return text_edit(edit->range, std::move(edit->new_text));
}

asio::awaitable<json> range_formatting(std::shared_ptr<Backend> backend,
                                       RangeFormattingParams params) {
  auto finding = formattable(*backend, params.uri, params.tab_size);
  auto target = co_await std::move(finding);
  // A range that starts below the text's last line names no line of it.
  if (!target || params.range.start.line >= target->snapshot->line_index().line_count())
    co_return json(nullptr);
  const std::size_t text_bytes = target->snapshot->text().size();
  auto laying_out = backend->pure_work().run(
      text_bytes,
      [snapshot = std::move(target->snapshot), options = target->options,
       range = params.range]() -> std::optional<Edit> {
        const auto& index = snapshot->line_index();
        const yaml_parser::Span bytes{lsp_types::offset_of(index, range.start),
                                      lsp_types::offset_of(index, range.end)};
        auto edit = editing::formatter::format_range(snapshot->text(), snapshot->documents(),
                                                     options, bytes);
        if (!edit)
          return std::nullopt;
        return Edit{lsp_types::range_of(index, edit->span), std::move(edit->new_text)};
      });
  std::optional<Edit> edit = co_await std::move(laying_out);
  if (!edit)
    co_return json(nullptr);
  co_return text_edit(edit->range, std::move(edit->new_text));
}

} // namespace server
