#include "server/navigation_handlers.hpp"

#include <algorithm>
#include <span>

#include "lsp_types/json_writer.hpp"
#include "lsp_types/position.hpp"
#include "navigation/references.hpp"
#include "navigation/rename.hpp"
#include "server/params.hpp"

namespace server {

namespace {

using nlohmann::json;

// The protocol's RequestFailed: the request was valid but could not be carried out.
constexpr int kRequestFailed = -32803;

// The loaded documents of an open text; none for a document that is not open. A text that did
// not load, or holds no document, gives an empty list. The features take and answer byte
// offsets; the conversions from and to editor positions go through the text's index here.
struct Loaded {
  document_store::SharedSnapshot snapshot;
  std::span<const yaml_parser::Document> documents() const { return snapshot->documents(); }
  std::uint32_t offset(lsp_types::Position position) const {
    return lsp_types::offset_of(snapshot->line_index(), position);
  }
  lsp_types::Range range(yaml_parser::Span span) const {
    return lsp_types::range_of(snapshot->line_index(), span);
  }
};

asio::awaitable<std::optional<Loaded>> loaded_documents(Backend& backend, const std::string& uri) {
  auto waiting = backend.ready_snapshot(uri);
  auto snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return std::nullopt;
  co_return Loaded{std::move(snapshot)};
}

// The outline of a large file holds tens of thousands of symbols: its answer is written as text
// straight away (members in name order, as the JSON layer writes objects), which costs a small
// part of building a JSON tree for it first. Positions are worked out in text order (a symbol's
// start and name before its children, its end after them), so the cursor mostly moves forward.
void append_symbols(std::string& out, std::span<const analysis::symbols::DocumentSymbol> symbols,
                    lsp_types::PositionCursor& cursor) {
  out += '[';
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    if (i > 0)
      out += ',';
    lsp_types::Range range{cursor.at(symbol.span.start), {}};
    const lsp_types::Range selection{cursor.at(symbol.selection_span.start),
                                     cursor.at(symbol.selection_span.end)};
    out += '{';
    if (!symbol.children.empty()) {
      out += "\"children\":";
      append_symbols(out, symbol.children, cursor);
      out += ',';
    }
    range.end = cursor.at(symbol.span.end);
    if (symbol.detail) {
      out += "\"detail\":";
      lsp_types::append_json_string(out, *symbol.detail);
      out += ',';
    }
    out += "\"kind\":";
    lsp_types::append_number(out, static_cast<std::uint64_t>(symbol.kind));
    out += ",\"name\":";
    lsp_types::append_json_string(out, symbol.name);
    out += ",\"range\":";
    lsp_types::append_range(out, range);
    out += ",\"selectionRange\":";
    lsp_types::append_range(out, selection);
    out += '}';
  }
  out += ']';
}

} // namespace

lsp::JsonText symbols_json_text(const analysis::symbols::Outline& outline,
                                const yaml_parser::LineIndex& index) {
  std::string out;
  // A symbol takes about 200 bytes, more with long names or lines past 99999. Pages of the
  // reservation that are never written are never touched, so a generous one costs nothing,
  // while a short one would copy the whole text as it grows.
  out.reserve(outline.total() * 320 + 2);
  lsp_types::PositionCursor cursor(index);
  append_symbols(out, outline.top(), cursor);
  return lsp::JsonText::written(std::move(out));
}

asio::awaitable<json> goto_definition(std::shared_ptr<Backend> backend,
                                      AnchorPositionParams params) {
  auto finding = loaded_documents(*backend, params.uri);
  auto loaded = co_await std::move(finding);
  if (!loaded)
    co_return nullptr;
  auto span =
      navigation::references::goto_definition(loaded->documents(), loaded->offset(params.position));
  if (!span)
    co_return nullptr;
  co_return lsp_types::to_json(lsp_types::Location{params.uri, loaded->range(*span)});
}

asio::awaitable<json> references(std::shared_ptr<Backend> backend, ReferencesParams params) {
  auto finding = loaded_documents(*backend, params.uri);
  auto loaded = co_await std::move(finding);
  if (!loaded)
    co_return nullptr;
  auto spans = navigation::references::find_references(
      loaded->documents(), loaded->offset(params.position), params.include_declaration);
  if (spans.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& span : spans)
    out.push_back(lsp_types::to_json(lsp_types::Location{params.uri, loaded->range(span)}));
  co_return out;
}

asio::awaitable<json> prepare_rename(std::shared_ptr<Backend> backend,
                                     AnchorPositionParams params) {
  auto finding = loaded_documents(*backend, params.uri);
  auto loaded = co_await std::move(finding);
  if (!loaded)
    co_return nullptr;
  auto span =
      navigation::rename::prepare_rename(loaded->documents(), loaded->offset(params.position));
  if (!span)
    co_return nullptr;
  co_return lsp_types::to_json(loaded->range(*span));
}

asio::awaitable<lsp::Reply> rename(std::shared_ptr<Backend> backend, json params) {
  auto decoded = decode_rename(std::move(params));
  if (!decoded)
    co_return yaml_parser::unexpected(lsp::invalid_params(std::move(decoded.error().description)));
  const RenameParams& p = *decoded;
  auto finding = loaded_documents(*backend, p.uri);
  auto loaded = co_await std::move(finding);
  if (!loaded)
    co_return json(nullptr);
  auto edit =
      navigation::rename::rename(loaded->documents(), loaded->offset(p.position), p.new_name);
  // A name that cannot be used is said, not answered with silence: the editor shows the message.
  if (!edit)
    co_return yaml_parser::unexpected(lsp::ResponseError{kRequestFailed, edit.error().message});
  if (!*edit)
    co_return json(nullptr);
  // A rename stays inside its document: one entry in `changes`.
  json list = json::array();
  for (const auto& e : **edit)
    list.push_back({{"range", lsp_types::to_json(loaded->range(e.span))}, {"newText", e.new_text}});
  json changes = json::object();
  changes[p.uri] = std::move(list);
  co_return json{{"changes", std::move(changes)}};
}

asio::awaitable<lsp::Result> document_symbol(std::shared_ptr<Backend> backend,
                                             DocumentSymbolParams params) {
  auto finding = loaded_documents(*backend, params.uri);
  auto loaded = co_await std::move(finding);
  if (!loaded)
    co_return json(nullptr);
  // The cut counts symbols at all levels: a long sequence is not answered item by item.
  const std::uint64_t limit = backend->settings().effective_max_items_computed();
  const auto cut =
      static_cast<std::size_t>(std::min<std::uint64_t>(limit, analysis::symbols::kNoLimit));
  // The outline views the snapshot's documents, which the work holds until the answer's text is
  // written; on the pool for a large text. Empty text: no symbols.
  const std::size_t text_bytes = loaded->snapshot->text().size();
  auto outlining = backend->pure_work().run(
      text_bytes, [snapshot = std::move(loaded->snapshot), cut]() -> lsp::Result {
        auto symbols = analysis::symbols::document_symbols(snapshot->documents(), cut);
        if (symbols.empty())
          return json(nullptr);
        return symbols_json_text(symbols, snapshot->line_index());
      });
  lsp::Result out = co_await std::move(outlining);
  co_return out;
}

} // namespace server
