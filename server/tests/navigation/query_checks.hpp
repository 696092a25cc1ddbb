// The rules every answer of the navigation and outline queries must keep, whatever the text:
// ranges lie on the text and do not end before they start, a symbol's selection range lies in
// its range and its children in it, names are visible, and a rename's edits apply to the text
// and leave it loadable. Each check gives an empty text when the answer keeps the rules, else
// what is wrong. Shared by the corpus tests and the fuzz target. The navigation queries take a
// byte offset and answer spans; the checks convert both as the handlers do, so the ranges checked
// are the ones an editor receives.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/symbols/symbols.hpp"
#include "lsp_types/position.hpp"
#include "navigation/references.hpp"
#include "navigation/rename.hpp"
#include "yaml_parser/loader.hpp"

namespace test_support {

inline std::string describe(const lsp_types::Range& r) {
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.character) + "-" +
         std::to_string(r.end.line) + ":" + std::to_string(r.end.character);
}

inline bool contains(const lsp_types::Range& outer, const lsp_types::Range& inner) {
  return outer.start <= inner.start && inner.end <= outer.end;
}

/// A position lies on the text when it maps to a byte offset and back to itself.
inline bool on_text(const yaml_parser::LineIndex& index, lsp_types::Position p) {
  return lsp_types::position_at(index, lsp_types::offset_of(index, p)) == p;
}

inline std::string check_range(const yaml_parser::LineIndex& index, const lsp_types::Range& r) {
  if (r.end < r.start)
    return "range " + describe(r) + " ends before it starts";
  if (!on_text(index, r.start) || !on_text(index, r.end))
    return "range " + describe(r) + " is not on the text";
  return {};
}

inline std::string check_symbols(std::span<const analysis::symbols::DocumentSymbol> symbols,
                                 const yaml_parser::LineIndex& index,
                                 const lsp_types::Range* parent = nullptr) {
  for (const auto& s : symbols) {
    // The ranges the handler answers for the symbol's spans.
    const lsp_types::Range range = lsp_types::range_of(index, s.span);
    const lsp_types::Range selection = lsp_types::range_of(index, s.selection_span);
    const std::string where = "symbol \"" + std::string(s.name) + "\" " + describe(range);
    if (std::all_of(s.name.begin(), s.name.end(),
                    [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
      return where + ": name empty or blank";
    if (s.span.end > index.source().size() || s.span.end < s.span.start)
      return where + ": span not on the text";
    if (auto e = check_range(index, range); !e.empty())
      return where + ": " + e;
    if (auto e = check_range(index, selection); !e.empty())
      return where + ": selection " + e;
    if (!contains(range, selection))
      return where + ": selection range " + describe(selection) + " outside the range";
    if (parent != nullptr && !contains(*parent, range))
      return where + ": outside its parent " + describe(*parent);
    if (auto e = check_symbols(s.children, index, &range); !e.empty())
      return e;
  }
  return {};
}

/// `text` with the edits applied (they must not overlap); empty text and `error` set otherwise.
inline std::string apply_edits(std::string_view text,
                               std::vector<navigation::rename::TextEdit> edits,
                               std::string& error) {
  struct Cut {
    std::uint32_t start, end;
    const std::string* with;
  };
  std::vector<Cut> cuts;
  for (const auto& e : edits) {
    if (e.span.end > text.size()) {
      error = "rename edit past the text's end";
      return {};
    }
    cuts.push_back(Cut{e.span.start, e.span.end, &e.new_text});
  }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });
  std::string out;
  std::uint32_t at = 0;
  for (const auto& c : cuts) {
    if (c.start < at || c.end < c.start) {
      error = "rename edits overlap";
      return {};
    }
    out.append(text.substr(at, c.start - at));
    out += *c.with;
    at = c.end;
  }
  out.append(text.substr(at));
  return out;
}

/// Every navigation query at `position` of the loaded `documents` of `text`.
inline std::string check_navigation(std::span<const yaml_parser::Document> documents,
                                    std::string_view text, lsp_types::Position position) {
  namespace refs = navigation::references;
  namespace ren = navigation::rename;
  if (documents.empty())
    return {};
  const yaml_parser::LineIndex& index = documents.front().line_index();
  const std::uint32_t offset = lsp_types::offset_of(index, position);
  auto range = [&](yaml_parser::Span span) { return lsp_types::range_of(index, span); };
  auto sigil_at = [&](const lsp_types::Range& r) {
    const std::uint32_t start = lsp_types::offset_of(index, r.start);
    return start < text.size() ? text[start] : '\0';
  };
  if (auto definition = refs::goto_definition(documents, offset)) {
    if (auto e = check_range(index, range(*definition)); !e.empty())
      return "definition: " + e;
    if (sigil_at(range(*definition)) != '&')
      return "definition does not start at an anchor";
  }
  for (bool declaration : {false, true})
    for (const auto& span : refs::find_references(documents, offset, declaration)) {
      if (auto e = check_range(index, range(span)); !e.empty())
        return "references: " + e;
      const char sigil = sigil_at(range(span));
      if (sigil != '&' && sigil != '*')
        return "reference not at an anchor or alias";
    }
  auto prepared_span = ren::prepare_rename(documents, offset);
  std::optional<lsp_types::Range> prepared;
  if (prepared_span)
    prepared = range(*prepared_span);
  if (prepared) {
    if (auto e = check_range(index, *prepared); !e.empty())
      return "prepare rename: " + e;
    // The name alone: the sigil stands just before it.
    const std::uint32_t start = lsp_types::offset_of(index, prepared->start);
    if (start == 0 || start > text.size() || (text[start - 1] != '&' && text[start - 1] != '*'))
      return "prepare rename does not start right after a sigil";
  }
  for (std::string_view refused : {"", "a b", "a,b", "x]", "caf\xc3\xa9", "&", "&&a"}) {
    auto result = ren::rename(documents, offset, refused);
    if (result && *result)
      return "rename accepted a refused name";
    if (!result && (!prepared || result.error().message.empty()))
      return "rename refused a name with nothing to rename, or said nothing";
  }
  auto renamed_result = ren::rename(documents, offset, "*renamed.x-1");
  // Rename may still refuse where prepare rename answered: when the renamed text would not load.
  if (!renamed_result)
    return prepared ? std::string() : "rename refused where prepare rename answered nothing";
  const auto& edit = *renamed_result;
  if (edit && !prepared)
    return "rename answered where prepare rename did not";
  if (!edit)
    return prepared ? "rename did nothing where prepare rename answered" : std::string();
  const auto& edits = *edit;
  for (const auto& e : edits)
    if (auto problem = check_range(index, range(e.span)); !problem.empty())
      return "rename: " + problem;
  std::string error;
  const std::string renamed = apply_edits(text, edits, error);
  if (!error.empty())
    return error;
  auto reloaded = yaml_parser::loader::load(renamed);
  if (!reloaded)
    return "the renamed text no longer loads:\n" + renamed;
  if (reloaded->size() != documents.size())
    return "the renamed text holds another number of documents";
  return {};
}

} // namespace test_support
