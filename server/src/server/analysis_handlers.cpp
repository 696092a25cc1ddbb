#include "server/analysis_handlers.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "analysis/folding/folding.hpp"
#include "analysis/selection/selection.hpp"
#include "analysis/semantic_tokens/semantic_tokens.hpp"
#include "lsp_types/json_writer.hpp"
#include "lsp_types/position.hpp"
#include "server/limits.hpp"
#include "server/params.hpp"

namespace server {

namespace {

using nlohmann::json;

const char* kind_name(analysis::folding::FoldingRangeKind kind) {
  return kind == analysis::folding::FoldingRangeKind::Comment ? "comment" : "region";
}

bool contains(const lsp_types::Range& range, const lsp_types::Position& position) {
  return range.start <= position && position <= range.end;
}

bool contains(const lsp_types::Range& outer, const lsp_types::Range& inner) {
  return outer.start <= inner.start && inner.end <= outer.end;
}

// The chain (innermost first, never empty) as nested SelectionRange objects written as text: the
// innermost holds its parent, and so on out. Members in name order, as the JSON layer writes them:
// every "parent" opens before its object's "range".
void append_selection(std::string& out, const std::vector<lsp_types::Range>& ranges) {
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i)
    out += "{\"parent\":";
  for (std::size_t i = ranges.size(); i-- > 0;) {
    if (i + 1 < ranges.size())
      out += ',';
    else
      out += '{';
    out += "\"range\":";
    lsp_types::append_range(out, ranges[i]);
    out += '}';
  }
}

} // namespace

std::vector<lsp_types::Range> selection_ranges(const yaml_parser::LineIndex& index,
                                               lsp_types::Position position,
                                               std::span<const yaml_parser::Span> chain) {
  std::vector<lsp_types::Range> out;
  for (const yaml_parser::Span span : chain) {
    const lsp_types::Range range = lsp_types::range_of(index, span);
    if (!contains(range, position))
      continue;
    if (!out.empty() && (range == out.back() || !contains(range, out.back())))
      continue;
    out.push_back(range);
  }
  if (out.empty())
    out.push_back({position, position});
  return out;
}

asio::awaitable<json> folding_range(std::shared_ptr<Backend> backend, FoldingRangeParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  const document_store::SharedSnapshot snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return nullptr;
  const std::uint64_t limit = backend->settings().effective_max_items_computed();
  // On the pool for a large text, the answer included: the snapshot is all it reads.
  auto folding = backend->pure_work().run(snapshot->text().size(), [snapshot, limit] {
    auto folds = analysis::folding::folding_ranges(snapshot->documents(), snapshot->line_index());
    if (folds.size() > limit)
      folds.resize(static_cast<std::size_t>(limit));
    if (folds.empty())
      return json(nullptr);
    json out = json::array();
    for (const auto& fold : folds) {
      json item = {{"startLine", fold.start_line}, {"endLine", fold.end_line}};
      if (fold.kind)
        item["kind"] = kind_name(*fold.kind);
      out.push_back(std::move(item));
    }
    return out;
  });
  json out = co_await std::move(folding);
  co_return out;
}

lsp::JsonText selection_json_text(const document_store::Snapshot& snapshot,
                                  std::span<const lsp_types::Position> positions) {
  const auto& index = snapshot.line_index();
  std::string out;
  out.reserve(positions.size() * 256 + 2);
  out += '[';
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0)
      out += ',';
    const auto chain = analysis::selection::selection_chain(
        snapshot.documents(), snapshot.text(), lsp_types::offset_of(index, positions[i]));
    append_selection(out, selection_ranges(index, positions[i], chain));
  }
  out += ']';
  return lsp::JsonText::written(std::move(out));
}

asio::awaitable<lsp::Result> selection_range(std::shared_ptr<Backend> backend,
                                             SelectionRangeParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  const document_store::SharedSnapshot snapshot = co_await std::move(waiting);
  if (!snapshot || snapshot->documents().empty() || params.positions.empty())
    co_return json(nullptr);
  // A position costs the depth of its node; many of them, or a large text's, on the pool.
  const bool large = backend->pure_work().off_thread(snapshot->text().size()) ||
                     params.positions.size() > limits::inline_selection_positions;
  auto selecting = backend->pure_work().run_where(
      large, [snapshot, positions = std::move(params.positions)]() -> lsp::Result {
        return selection_json_text(*snapshot, positions);
      });
  lsp::Result out = co_await std::move(selecting);
  co_return out;
}

namespace {

/// Bytes kept free at the end of a written answer: more than any envelope head needs.
constexpr std::size_t envelope_room = 128;

} // namespace

lsp::JsonText semantic_tokens_json_text(const std::vector<std::uint32_t>& data) {
  static constexpr std::string_view head = "{\"data\":[";
  static constexpr std::string_view tail = "]}";
  // The exact length first, so the text is written once into storage taken once.
  std::size_t size = head.size() + tail.size() + (data.empty() ? 0 : data.size() - 1);
  for (const std::uint32_t n : data) {
    std::size_t digits = 1;
    for (std::uint32_t rest = n; rest >= 10; rest /= 10)
      ++digits;
    size += digits;
  }
  // Room to spare for the message's envelope, which the framework puts in front of the text
  // within this buffer instead of copying it.
  std::string out;
  out.reserve(size + envelope_room);
  out.resize(size);
  char* at = out.data();
  char* const end = at + size;
  at = std::copy(head.begin(), head.end(), at);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0)
      *at++ = ',';
    at = std::to_chars(at, end, data[i]).ptr;
  }
  std::copy(tail.begin(), tail.end(), at);
  return lsp::JsonText::written(std::move(out));
}

asio::awaitable<lsp::Result> semantic_tokens_full(std::shared_ptr<Backend> backend,
                                                  SemanticTokensParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  const document_store::SharedSnapshot snapshot = co_await std::move(waiting);
  if (!snapshot)
    co_return json(nullptr);
  // A large text has millions of numbers: a JSON array of them costs several times the text.
  // The answer is written as text once (on the pool for a large text) and handed on as the
  // framework's written result, moved rather than copied. No tokens: null.
  auto tokenizing = backend->pure_work().run(snapshot->text().size(), [snapshot]() -> lsp::Result {
    auto data =
        analysis::semantic_tokens::semantic_tokens(snapshot->documents(), snapshot->line_index());
    if (data.empty())
      return json(nullptr);
    return semantic_tokens_json_text(data);
  });
  lsp::Result out = co_await std::move(tokenizing);
  co_return out;
}

} // namespace server
