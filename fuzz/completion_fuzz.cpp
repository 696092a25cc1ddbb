// Completion at many positions of a fuzzed YAML text with a fuzzed schema: never crashes, throws
// or runs away, and never answers more than 101 items. The input is split at its first NUL
// byte: the schema JSON before it, the YAML text after it (without a NUL the whole input serves
// as both, JSON being YAML; a prefix that is no schema means no schema). The low bit of the
// input's length picks the column unit the positions are counted in.
//
// Every item is also accepted the way an editor accepts it: its edit's text (a snippet with each
// placeholder replaced by its default text) replaces the edit's range, and each further line of
// it takes the indentation of the cursor's line up to where the range starts. Every item has a
// one-line label that is not empty and an edit whose range lies on the cursor's line and holds
// the cursor, and the new text must load, since the original did (completion answers nothing
// for a text that does not load). A key item is a key the user goes on to complete: where no
// ":" follows it yet, the check appends ": " as the user would type it, except after the "?" of
// an explicit key, whose ":" goes on a line of its own.
#include "completion/complete.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"
#include "ranges_on_text.hpp"
#include "schema/compile.hpp"
#include "yaml_parser/loader.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kTarget = "completion_fuzz";

// The text a snippet inserts: "$1" and "${1}" insert nothing, "${1:text}" its text (itself a
// snippet), a backslash makes the next "$", "}" or "\" literal. None for a snippet an editor
// would not read (an unclosed "${").
std::optional<std::string> expand_snippet(std::string_view snippet) {
  std::string out;
  std::size_t i = 0;
  // Reads up to the "}" that closes the placeholder opened before `i` (or the end at depth 0).
  const auto expand = [&](auto& self, int depth) -> bool {
    while (i < snippet.size()) {
      const char c = snippet[i];
      if (c == '\\' && i + 1 < snippet.size() &&
          std::string_view("$}\\").find(snippet[i + 1]) != std::string_view::npos) {
        out += snippet[i + 1];
        i += 2;
      } else if (c == '}' && depth > 0) {
        ++i;
        return true;
      } else if (c == '$' && i + 1 < snippet.size() && snippet[i + 1] >= '0' &&
                 snippet[i + 1] <= '9') {
        for (++i; i < snippet.size() && snippet[i] >= '0' && snippet[i] <= '9';)
          ++i;
      } else if (c == '$' && i + 2 < snippet.size() && snippet[i + 1] == '{' &&
                 snippet[i + 2] >= '0' && snippet[i + 2] <= '9') {
        for (i += 2; i < snippet.size() && snippet[i] >= '0' && snippet[i] <= '9';)
          ++i;
        if (i < snippet.size() && snippet[i] == ':')
          ++i;
        else if (i >= snippet.size() || snippet[i] != '}')
          return false;
        if (!self(self, depth + 1))
          return false;
      } else {
        out += c;
        ++i;
      }
    }
    return depth == 0;
  };
  if (!expand(expand, 0))
    return std::nullopt;
  return out;
}

// The blanks that open the cursor's line, up to `end`.
std::string_view line_indentation(std::string_view text, std::uint32_t line_start,
                                  std::uint32_t end) {
  std::uint32_t at = line_start;
  while (at < end && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  return text.substr(line_start, at - line_start);
}

// Whether `start` follows the "?" indicator of an explicit key on its line (blanks between),
// in block context or in a flow collection (where "[", "{" or "," may stand right before it).
bool after_explicit_key_indicator(std::string_view text, std::uint32_t start) {
  std::uint32_t at = start;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
    --at;
  if (at == start || at == 0 || text[at - 1] != '?')
    return false;
  if (at == 1)
    return true;
  const char before = text[at - 2];
  return before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == '[' ||
         before == '{' || before == ',';
}

void report(std::string_view what, std::string_view text, std::uint32_t cursor,
            const completion::CompletionItem& item, std::string_view edited) {
  std::fprintf(stderr, "at byte %u, item \"%s\": the text\n%.*s\nbecomes\n%.*s\n", cursor,
               item.label.c_str(), static_cast<int>(text.size()), text.data(),
               static_cast<int>(edited.size()), edited.data());
  fuzz_checks::fail(kTarget, what);
}

void check_items(const completion::CompletionItems& items, const yaml_parser::LineIndex& index,
                 std::uint32_t cursor) {
  if (items.size() > 101)
    fuzz_checks::fail(kTarget, "more than 101 items");
  const std::string_view text = index.source();
  const auto cursor_line = lsp_types::position_at(index, cursor).line;
  for (const auto& item : items) {
    if (item.label.empty() || item.label.find_first_of("\r\n") != std::string::npos)
      report("an empty label or one of several lines", text, cursor, item, item.label);
    if (!item.text_edit)
      report("an item without an edit", text, cursor, item, "");
    const auto& edit = *item.text_edit;
    if (edit.range.start > cursor || edit.range.end < cursor || edit.range.end > text.size())
      report("an edit that does not hold the cursor", text, cursor, item, edit.new_text);
    const lsp_types::Range range = lsp_types::range_of(index, edit.range);
    fuzz_checks::check_range(kTarget, index, range);
    if (range.start.line != cursor_line || range.end.line != cursor_line)
      report("an edit that leaves the cursor's line", text, cursor, item, edit.new_text);
    std::optional<std::string> inserted = edit.new_text;
    if (item.insert_text_format == completion::InsertTextFormat::Snippet)
      inserted = expand_snippet(*inserted);
    if (!inserted)
      report("a snippet an editor cannot read", text, cursor, item, edit.new_text);
    const std::string_view indentation =
        line_indentation(text, index.line_start(cursor_line), edit.range.start);
    std::string edited(text.substr(0, edit.range.start));
    for (const char c : *inserted) {
      edited += c;
      if (c == '\n')
        edited += indentation;
    }
    const std::string_view rest = text.substr(edit.range.end);
    if (item.kind == completion::CompletionItemKind::Field &&
        !after_explicit_key_indicator(text, edit.range.start)) {
      const auto next = rest.find_first_not_of(" \t");
      if (next == std::string_view::npos || rest[next] != ':')
        edited += ": ";
    }
    edited += rest;
    if (!yaml_parser::loader::load(edited))
      report("an accepted item leaves a text that does not load", text, cursor, item, edited);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192)
    return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view schema_text =
      split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view yaml_text =
      split == std::string_view::npos ? input : input.substr(split + 1);

  schema::SchemaPtr schema;
  if (auto parsed = json::parse(schema_text))
    schema = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);

  const auto unit = (size & 1) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                    : yaml_parser::ColumnUnit::ScalarValues;
  const auto snapshot =
      document_store::Snapshot::build("file:///fuzz.yaml", 1, std::string(yaml_text), unit);
  const auto& index = snapshot->line_index();
  const auto& documents = snapshot->documents();
  const auto text_size = static_cast<std::uint32_t>(snapshot->text().size());
  // Every offset of a short text, an even spread over a longer one, and the end.
  const std::uint32_t step = text_size / 256 + 1;
  for (std::uint32_t offset = 0; offset <= text_size; offset += step) {
    // Through an editor position and back, as the handler receives it.
    const auto at = lsp_types::offset_of(index, lsp_types::position_at(index, offset));
    check_items(completion::complete_at(documents, index, at, schema.get()), index, at);
  }
  check_items(completion::complete_at(documents, index, text_size, schema.get()), index, text_size);
  return 0;
}
