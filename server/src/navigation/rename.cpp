/*
 * Turns a rename into text edits and refuses one after which the text would not load. `rename`
 * finds the occurrence under the cursor, checks the new name, gathers an edit for each anchor and
 * alias of the old name, then tries the same replacements on a copy of the text. `prepare_rename`
 * stops after the first step and answers only where the name stands. The documents themselves are
 * not changed: the caller receives the edits.
 */
#include "navigation/rename.hpp"

#include <algorithm>
#include <string>

#include "navigation/references.hpp"
#include "yaml_parser/loader.hpp"

namespace navigation::rename {

namespace refs = navigation::references;

namespace {

// `with` borrows a string of the caller, which must outlive the cut; cuts of the same kind share
// one string.
struct Cut {
  yaml_parser::Span span;
  const std::string* with;
};

// Whether the text with every occurrence replaced still loads to as many documents. A name can
// stand where the loader read the old one by a rule of its own (an alias that ends in ":" before
// a line break), so the renamed text is read again rather than trusted.
bool still_loads(std::string_view text, std::vector<Cut> cuts, std::size_t documents) {
  // The cuts arrive with the anchors before the aliases, but the single pass below needs them in
  // text order.
  std::sort(cuts.begin(), cuts.end(),
            [](const Cut& a, const Cut& b) { return a.span.start < b.span.start; });
  std::string renamed;
  renamed.reserve(text.size() + cuts.size() * 16);
  // The first byte not yet copied. Renaming "&x" to "&long" in "a: &x 1" copies "a: ", adds
  // "&long", moves `at` to 5 and leaves " 1" for the final append.
  std::uint32_t at = 0;
  for (const Cut& cut : cuts) {
    // An overlap would make the unsigned length below wrap around, so it refuses the rename.
    if (cut.span.start < at || cut.span.end > text.size())
      return false;
    renamed.append(text.substr(at, cut.span.start - at));
    renamed += *cut.with;
    at = cut.span.end;
  }
  renamed.append(text.substr(at));
  auto reloaded = yaml_parser::loader::load(renamed);
  return reloaded && reloaded->size() == documents;
}

} // namespace

bool is_valid_anchor_name(std::string_view name) { return !name_problem(name); }

std::optional<std::string> name_problem(std::string_view name) {
  if (name.empty())
    return "The new name is empty.";
  if (name.size() > kMaxNameBytes)
    return "The new name is longer than " + std::to_string(kMaxNameBytes) + " bytes.";
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (ok)
      continue;
    // The name is not echoed whole: it may hold bytes that are no text.
    std::string what;
    // Where `char` is signed, bytes from 0x80 up are negative and would pass for control
    // characters below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ')
      what = "a space";
    else if (byte >= 0x80)
      what = "a character beyond ASCII";
    else if (byte < 0x20 || byte == 0x7F)
      what = "a control character";
    else
      what = std::string("'") + c + "'";
    return "An anchor name holds only ASCII letters, digits, '_', '-' and '.'; the new name "
           "holds " +
           what + ".";
  }
  return std::nullopt;
}

std::string_view without_sigil(std::string_view name) {
  // One sigil goes at most: "&&a" becomes "&a", which `name_problem` then refuses for its "&".
  if (name.starts_with('&') || name.starts_with('*'))
    name.remove_prefix(1);
  return name;
}

std::optional<yaml_parser::Span> prepare_rename(std::span<const yaml_parser::Document> documents,
                                                std::uint32_t offset) {
  auto located = refs::locate(documents, offset);
  if (!located)
    return std::nullopt;
  auto target = refs::target_at(located->occurrences, located->offset);
  if (!target)
    return std::nullopt;
  // An occurrence's span starts with its one-byte sigil.
  yaml_parser::Span name = target->occurrence.span;
  if (name.start < name.end)
    ++name.start;
  return name;
}

RenameResult rename(std::span<const yaml_parser::Document> documents, std::uint32_t offset,
                    std::string_view new_name) {
  using Edits = std::vector<TextEdit>;
  new_name = without_sigil(new_name);
  auto located = refs::locate(documents, offset);
  if (!located)
    return std::optional<Edits>();
  auto target = refs::target_at(located->occurrences, located->offset);
  if (!target)
    return std::optional<Edits>();
  // Checked only once a target is found, so a bad name with the cursor on nothing gives no edits
  // instead of an error.
  if (auto problem = name_problem(new_name))
    return yaml_parser::unexpected(RenameError{std::move(*problem)});
  const std::string_view name = target->occurrence.name;
  Edits edits;
  std::vector<Cut> cuts;
  const std::string anchor_text = "&" + std::string(new_name);
  const std::string alias_text = "*" + std::string(new_name);
  for (const refs::Occurrence& anchor : located->occurrences.anchors)
    if (anchor.name == name) {
      edits.push_back(TextEdit{anchor.span, anchor_text});
      cuts.push_back(Cut{anchor.span, &anchor_text});
    }
  for (const refs::Occurrence& alias : located->occurrences.aliases)
    if (alias.name == name) {
      edits.push_back(TextEdit{alias.span, alias_text});
      cuts.push_back(Cut{alias.span, &alias_text});
    }
  // The whole text is loaded again, so the count to match is that of all documents, not just the
  // renamed one.
  if (!still_loads(located->text, std::move(cuts), documents.size()))
    return yaml_parser::unexpected(RenameError{"With the new name '" + std::string(new_name) +
                                               "' the text would no longer load."});
  return std::optional<Edits>(std::move(edits));
}

} // namespace navigation::rename
