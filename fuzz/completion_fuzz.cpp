// Completion at many positions of a fuzzed YAML text with a fuzzed schema: never crashes, throws
// or runs away, and never answers more than 101 items. The input is split at its first NUL
// byte: the schema JSON before it, the YAML text after it (without a NUL the whole input serves
// as both, JSON being YAML; a prefix that is no schema means no schema). The low bit of the
// input's length picks the column unit the positions are counted in.
//
// Every item is also accepted the way an editor accepts an item without an edit of its own: its
// text (the insert text, else the label; a snippet with each placeholder replaced by its default
// text) replaces the word before the cursor, and each further line of it takes the indentation
// of the cursor's line. That edit's range must lie on the text, on the cursor's line and end at
// the cursor, and the new text must load, since the original did (completion answers nothing
// for a text that does not load). A key item is a key the user goes on to complete: where no ":"
// follows it yet, the check appends ": " as the user would type it.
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

// Where the word that ends at the cursor starts: what an editor replaces with an item that has
// no edit of its own. A word stops at blanks, line breaks, quotes and YAML's indicators that end
// a plain scalar or a key.
constexpr std::string_view kWordStops = " \t\r\n\"',[]{}#:";

std::uint32_t word_start(std::string_view text, std::uint32_t cursor) {
  while (cursor > 0 && kWordStops.find(text[cursor - 1]) == std::string_view::npos)
    --cursor;
  return cursor;
}

// Where the word that the cursor stands in ends, in `rest` (the text from the cursor on).
std::size_t word_end(std::string_view rest) {
  const auto end = rest.find_first_of(kWordStops);
  return end == std::string_view::npos ? rest.size() : end;
}

// The blanks that open the cursor's line, up to the cursor.
std::string_view line_indentation(std::string_view text, std::uint32_t line_start,
                                  std::uint32_t cursor) {
  std::uint32_t end = line_start;
  while (end < cursor && (text[end] == ' ' || text[end] == '\t'))
    ++end;
  return text.substr(line_start, end - line_start);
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
  const std::uint32_t start = word_start(text, cursor);
  const lsp_types::Range range{lsp_types::position_at(index, start),
                               lsp_types::position_at(index, cursor)};
  fuzz_checks::check_range(kTarget, index, range);
  if (range.start.line != range.end.line)
    fuzz_checks::fail(kTarget, "an edit that leaves the cursor's line");
  const auto line = range.end.line;
  const std::string_view indentation = line_indentation(text, index.line_start(line), cursor);
  for (const auto& item : items) {
    std::optional<std::string> inserted = item.insert_text.value_or(item.label);
    if (item.insert_text_format == completion::InsertTextFormat::Snippet)
      inserted = expand_snippet(*inserted);
    if (!inserted)
      report("a snippet an editor cannot read", text, cursor, item, item.insert_text.value_or(""));
    std::string edited(text.substr(0, start));
    for (const char c : *inserted) {
      edited += c;
      if (c == '\n')
        edited += indentation;
    }
    const std::string_view rest = text.substr(cursor);
    if (item.kind == completion::CompletionItemKind::Field) {
      // The rest of a word the cursor stands in stays part of the key.
      const auto next = rest.find_first_not_of(" \t", word_end(rest));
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
