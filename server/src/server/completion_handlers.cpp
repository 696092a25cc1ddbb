#include "server/completion_handlers.hpp"

#include "completion/complete.hpp"
#include "lsp_types/position.hpp"

namespace server {

using nlohmann::json;

json to_json(const completion::CompletionItem& item) {
  json out = json::object();
  out["label"] = item.label;
  out["kind"] = static_cast<int>(item.kind);
  if (item.detail)
    out["detail"] = *item.detail;
  if (item.documentation)
    out["documentation"] = json{{"kind", "markdown"}, {"value", *item.documentation}};
  if (item.deprecated)
    out["tags"] = json::array({1});
  if (item.sort_text)
    out["sortText"] = *item.sort_text;
  if (item.insert_text)
    out["insertText"] = *item.insert_text;
  if (item.insert_text_format)
    out["insertTextFormat"] = static_cast<int>(*item.insert_text_format);
  return out;
}

void add_text_edit(json& out, const completion::CompletionItem& item,
                   const yaml_parser::LineIndex& index) {
  if (!item.text_edit)
    return;
  const auto& edit = *item.text_edit;
  // Text that goes in at the cursor, with no word before it, is what an editor inserts by itself.
  if (edit.range.start == edit.range.end && edit.new_text == item.insert_text.value_or(item.label))
    return;
  out.erase("insertText");
  out["textEdit"] = json{{"range", lsp_types::to_json(lsp_types::range_of(index, edit.range))},
                         {"newText", edit.new_text}};
}

asio::awaitable<json> completion(std::shared_ptr<Backend> backend, CompletionParams params) {
  if (!backend->settings().effective_completion())
    co_return nullptr;
  auto waiting = backend->ready_snapshot(params.uri);
  const auto snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return nullptr;
  const auto association = backend->document_schema(params.uri);
  const schema::SchemaPtr schema = association ? association->schema : nullptr;
  // The cursor's mapping may hold as many keys as the text has lines: on the pool for a large
  // text. The snapshot and the compiled schema are immutable and shared.
  auto completing = backend->pure_work().run(
      snapshot->text().size(), [snapshot, schema, position = params.position]() -> json {
        const auto& index = snapshot->line_index();
        const auto items = completion::complete_at(
            snapshot->documents(), index, lsp_types::offset_of(index, position), schema.get());
        if (items.empty())
          return nullptr;
        json out = json::array();
        for (const auto& item : items) {
          out.push_back(to_json(item));
          add_text_edit(out.back(), item, index);
        }
        return out;
      });
  json out = co_await std::move(completing);
  co_return out;
}

} // namespace server
