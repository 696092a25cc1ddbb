#include "lint/lint.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>

#include "lint/anchors.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/lint_support.hpp"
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

namespace {

using yaml_parser::Node;

// The findings of one run, a list per check. Kept between runs (one set at a time, taken by the
// run that starts and given back when it ends): a large text's lists are about as long edit
// after edit, and grown anew each time their fresh pages would cost more than the walk.
struct Findings {
  std::vector<Finding> anchored;
  std::vector<Finding> aliases;
  std::vector<Finding> flow;
  std::vector<Finding> repeated_keys;
  std::vector<Finding> unordered_keys;
  std::vector<Finding> tagged;
  std::vector<Finding> yaml11;

  void clear() {
    for (auto* list :
         {&anchored, &aliases, &flow, &repeated_keys, &unordered_keys, &tagged, &yaml11})
      list->clear();
  }
};

std::mutex spare_mutex;
Findings spare_findings;

Findings take_findings() {
  Findings findings;
  std::lock_guard lock(spare_mutex);
  std::swap(findings, spare_findings);
  return findings;
}

void give_back(Findings& findings) {
  findings.clear();
  std::lock_guard lock(spare_mutex);
  std::swap(findings, spare_findings);
}

// Which checks the walk looks for.
struct Wanted {
  bool flow;
  bool repeated_keys;
  bool unordered_keys;
  bool tags;
  bool yaml11;
};

// The one walk of a document for every check. Each check's findings come in the order its own
// walk would meet them: pre-order, each key before its value; the keys a mapping has out of order
// before anything under its entries, and a repeated key before its entry's subtree. Keys are not
// searched for the key-order check (`in_key`), as that check walks values only.
class Walk {
public:
  Walk(const Wanted& wanted, Findings& findings, std::uint32_t document)
      : wanted_(wanted), findings_(findings), document_(document) {}

  void walk(const Node& node, std::size_t depth, bool in_key) {
    if (depth > kMaxLintDepth)
      return;
    if (node.is<Node::Alias>()) {
      findings_.aliases.push_back({&node, document_});
      return;
    }
    if (anchors::is_anchored(node))
      findings_.anchored.push_back({&node, document_});
    if (wanted_.tags && custom_tags_validation::has_custom_tag(node))
      findings_.tagged.push_back({&node, document_});
    if (const auto* mapping = node.get<Node::Mapping>()) {
      if (wanted_.flow && flow_style::is_reported(node))
        findings_.flow.push_back({&node, document_});
      if (wanted_.unordered_keys && !in_key)
        key_ordering::for_each_out_of_order_key(*mapping, [&](const Node& key) {
          findings_.unordered_keys.push_back({&key, document_});
        });
      if (wanted_.repeated_keys) {
        duplicate_keys::RepeatedKeys keys(*mapping);
        for (std::size_t i = 0; i < mapping->entries.size(); ++i) {
          const auto& [key, value] = mapping->entries[i];
          if (keys.repeated(i))
            findings_.repeated_keys.push_back({&key, document_});
          walk(key, depth + 1, true);
          walk(value, depth + 1, in_key);
        }
      } else {
        for (const auto& [key, value] : mapping->entries) {
          walk(key, depth + 1, true);
          walk(value, depth + 1, in_key);
        }
      }
    } else if (const auto* sequence = node.get<Node::Sequence>()) {
      if (wanted_.flow && flow_style::is_reported(node))
        findings_.flow.push_back({&node, document_});
      for (const auto& item : sequence->items)
        walk(item, depth + 1, in_key);
    } else if (wanted_.yaml11 && yaml11_compat::is_reported(node)) {
      findings_.yaml11.push_back({&node, document_});
    }
  }

private:
  const Wanted& wanted_;
  Findings& findings_;
  std::uint32_t document_;
};

// Turns one check's findings into diagnostics, document after document, each document's positions
// counted on through one cursor as the check's own walk counts them.
template <class Emit>
void emit(const std::vector<Finding>& findings, const std::vector<yaml_parser::Document>& documents,
          Emit&& emit_one) {
  std::size_t i = 0;
  while (i < findings.size()) {
    const std::uint32_t document = findings[i].document;
    lsp_types::PositionCursor cursor(documents[document].line_index());
    for (; i < findings.size() && findings[i].document == document; ++i)
      emit_one(*findings[i].node, cursor);
  }
}

} // namespace

void lint_into(const std::vector<yaml_parser::Document>& documents, const LintOptions& options,
               std::vector<lsp_types::Diagnostic>& out) {
  const auto& checks = options.checks;
  const Wanted wanted{checks.flow_style_enabled, checks.duplicate_keys_enabled,
                      options.key_ordering, !options.custom_tags.empty(), options.yaml12};
  Findings findings = take_findings();
  for (std::uint32_t d = 0; d < documents.size(); ++d)
    Walk(wanted, findings, d).walk(documents[d].root, 0, false);

  // Anchors and aliases are checked per document: each document's lists side by side.
  {
    std::size_t a = 0;
    std::size_t b = 0;
    const auto& anchored = findings.anchored;
    const auto& aliases = findings.aliases;
    while (a < anchored.size() || b < aliases.size()) {
      const std::uint32_t document =
          std::min(a < anchored.size() ? anchored[a].document : UINT32_MAX,
                   b < aliases.size() ? aliases[b].document : UINT32_MAX);
      std::size_t a_to = a;
      while (a_to < anchored.size() && anchored[a_to].document == document)
        ++a_to;
      std::size_t b_to = b;
      while (b_to < aliases.size() && aliases[b_to].document == document)
        ++b_to;
      anchors::report_document(std::span(anchored).subspan(a, a_to - a),
                               std::span(aliases).subspan(b, b_to - b),
                               documents[document].line_index(), out);
      a = a_to;
      b = b_to;
    }
  }
  emit(findings.flow, documents, [&](const Node& node, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(
        out, flow_style::collection_diagnostic(node, checks.flow_style_severity, cursor));
  });
  emit(findings.repeated_keys, documents, [&](const Node& key, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(
        out, duplicate_keys::repeated_key_diagnostic(key, checks.duplicate_keys_severity, cursor));
  });
  emit(findings.unordered_keys, documents, [&](const Node& key, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(out, key_ordering::out_of_order_diagnostic(key, cursor));
  });
  if (!findings.tagged.empty()) {
    custom_tags_validation::TagTable table;
    table.reserve(options.custom_tags.size());
    for (const auto& tag : options.custom_tags)
      table.emplace(tag.tag, &tag); // keeps the first of equal texts
    emit(findings.tagged, documents, [&](const Node& node, lsp_types::PositionCursor& cursor) {
      custom_tags_validation::check_node_tag(node, table, out, cursor);
    });
  }
  emit(findings.yaml11, documents, [&](const Node& node, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(out, yaml11_compat::scalar_diagnostic(node, cursor));
  });
  give_back(findings);
}

} // namespace lint
