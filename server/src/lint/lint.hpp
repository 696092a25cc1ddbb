// All of the server's own checks over the documents of one text, in the order their diagnostics
// are published: unresolved aliases and unused anchors, flow style, duplicate keys, key order,
// custom tags, YAML 1.1 compatibility. Knows nothing of the server's settings record, locks or
// the modeline comments: the caller reads those once and passes the values here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lint/custom_tag.hpp"
#include "lint/validation_settings.hpp"
#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"

namespace lint {

/// Everything the checks read besides the documents.
struct LintOptions {
  /// Whether the flow-style and duplicate-key checks run, and with which severity.
  settings::ValidationSettings checks;
  /// Whether the key-order check runs ("keyOrdering"; off unless set).
  bool key_ordering = false;
  /// The declared custom tags, one per tag text (see `merge_custom_tags`). Empty: no tag is
  /// reported at all.
  std::vector<custom_tag::CustomTag> custom_tags;
  /// Whether the text is read under YAML 1.2 rules (the default); only then are plain scalars
  /// that YAML 1.1 reads differently reported.
  bool yaml12 = true;
};

/// The declared custom tags of one text: each `customTags` setting entry in order, then each
/// entry of the text's "$tags=" comment in order, read by `parse_custom_tag`. A later entry for
/// the same tag text replaces an earlier one in its place, so the comment overrides the
/// settings. Tags in order of first appearance. O(number of entries), one hash lookup each.
std::vector<custom_tag::CustomTag> merge_custom_tags(std::span<const std::string> settings_entries,
                                                     std::span<const std::string> modeline_entries);

/// The diagnostics of all checks over `documents`, each check over every document in document
/// order before the next check starts: `anchors` (always), `flow_style` and `duplicate_keys`
/// (unless switched off), `key_ordering` (only when on), custom tags (nothing without declared
/// tags), `yaml11_compat` (only under YAML 1.2). No documents (a text that failed to load): no
/// diagnostics. Never fails; the walk stops 100 levels below a document root. The tree is walked
/// once for all checks (a large tree read six times costs more than the checks themselves); each
/// check's findings wait in a list of their own until the walk is done.
std::vector<lsp_types::Diagnostic> lint(const std::vector<yaml_parser::Document>& documents,
                                        const LintOptions& options);

/// `lint`, its diagnostics appended to `out` (which may bring the room of a list reused).
void lint_into(const std::vector<yaml_parser::Document>& documents, const LintOptions& options,
               std::vector<lsp_types::Diagnostic>& out);

} // namespace lint
