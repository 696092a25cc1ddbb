#include "navigation/rename.hpp"

#include "lsp_types/position.hpp"
#include "navigation/references.hpp"

namespace navigation::rename {

namespace refs = navigation::references;

bool is_valid_anchor_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes)
    return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok)
      return false;
  }
  return true;
}

std::optional<lsp_types::Range> prepare_rename(std::span<const yaml_parser::Document> documents,
                                               lsp_types::Position position) {
  auto located = refs::locate(documents, position);
  if (!located)
    return std::nullopt;
  auto target = refs::target_at(located->occurrences, located->offset);
  if (!target)
    return std::nullopt;
  return lsp_types::range_of(*located->index, target->occurrence.span);
}

std::optional<WorkspaceEdit> rename(std::span<const yaml_parser::Document> documents,
                                    std::string_view uri, lsp_types::Position position,
                                    std::string_view new_name) {
  if (!is_valid_anchor_name(new_name))
    return std::nullopt;
  auto located = refs::locate(documents, position);
  if (!located)
    return std::nullopt;
  auto target = refs::target_at(located->occurrences, located->offset);
  if (!target)
    return std::nullopt;
  const std::string_view name = target->occurrence.name;
  std::vector<TextEdit> edits;
  const std::string anchor_text = "&" + std::string(new_name);
  const std::string alias_text = "*" + std::string(new_name);
  for (const refs::Occurrence& anchor : located->occurrences.anchors)
    if (anchor.name == name)
      edits.push_back(TextEdit{lsp_types::range_of(*located->index, anchor.span), anchor_text});
  for (const refs::Occurrence& alias : located->occurrences.aliases)
    if (alias.name == name)
      edits.push_back(TextEdit{lsp_types::range_of(*located->index, alias.span), alias_text});
  WorkspaceEdit out;
  out.changes.emplace(std::string(uri), std::move(edits));
  return out;
}

} // namespace navigation::rename
