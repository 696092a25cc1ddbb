#include "lint/lint.hpp"

#include <iterator>
#include <unordered_map>

#include "lint/anchors.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/yaml11_compat.hpp"

namespace lint {

std::vector<custom_tag::CustomTag>
merge_custom_tags(std::span<const std::string> settings_entries,
                  std::span<const std::string> modeline_entries) {
  std::vector<custom_tag::CustomTag> tags;
  tags.reserve(settings_entries.size() + modeline_entries.size());
  // Tag text -> its place in `tags`. The keys are copies: a view into `tags` would dangle when
  // the vector grows or an entry is replaced.
  std::unordered_map<std::string, std::size_t> place;
  place.reserve(tags.capacity());
  auto add = [&](std::string_view entry) {
    auto tag = custom_tag::parse_custom_tag(entry);
    const auto [found, inserted] = place.try_emplace(tag.tag, tags.size());
    if (inserted)
      tags.push_back(std::move(tag));
    else
      tags[found->second] = std::move(tag);
  };
  for (const auto& entry : settings_entries)
    add(entry);
  for (const auto& entry : modeline_entries)
    add(entry);
  return tags;
}

std::vector<lsp_types::Diagnostic> lint(const std::vector<yaml_parser::Document>& documents,
                                        const LintOptions& options) {
  std::vector<lsp_types::Diagnostic> out;
  lint_into(documents, options, out);
  return out;
}

void lint_into(const std::vector<yaml_parser::Document>& documents, const LintOptions& options,
               std::vector<lsp_types::Diagnostic>& out) {
  lsp_types::append_diagnostics(out, anchors::validate_unused_anchors(documents));
  const auto& checks = options.checks;
  if (checks.flow_style_enabled)
    for (const auto& document : documents)
      flow_style::collect_flow_style_diagnostics(document.root, out, checks.flow_style_severity, 0,
                                                 document.line_index());
  if (checks.duplicate_keys_enabled)
    for (const auto& document : documents)
      duplicate_keys::check_node_for_duplicate_keys(
          document.root, out, checks.duplicate_keys_severity, 0, document.line_index());
  if (options.key_ordering)
    for (const auto& document : documents)
      key_ordering::check_yaml_ordering(document.root, out, 0, document.line_index());
  lsp_types::append_diagnostics(
      out, custom_tags_validation::validate_custom_tags(documents, options.custom_tags));
  if (options.yaml12)
    for (const auto& document : documents)
      yaml11_compat::collect_yaml11_diagnostics(document.root, out, 0, document.line_index());
}

} // namespace lint
