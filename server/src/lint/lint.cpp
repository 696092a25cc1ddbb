#include "lint/lint.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <unordered_map>
#include <utility>

#include "large_memory/blocks.hpp"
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

// A list of findings is a few bytes per finding, but from the heap its pages would stay resident
// after the run and add to the peak while the diagnostics are written: a large one goes back to
// the system when freed.
using FindingList = std::vector<Finding, large_memory::UnmappedWhenFreed<Finding>>;

// The findings of one run, a list per check. A large list is freed at the run's end: kept, a
// large text's lists would stay resident beside its tree and raise the peak of every later edit.
// A list in the heap keeps its room for the next run (`take_spare`, `give_back`): freed and grown
// anew each run, its blocks scattered the heap and cost more than the walk saves.
struct Findings {
  FindingList anchored;
  FindingList aliases;
  FindingList flow;
  FindingList repeated_keys;
  FindingList unordered_keys;
  FindingList tagged;
  FindingList yaml11;

  template <class F> void each(F&& f) {
    for (auto* list :
         {&anchored, &aliases, &flow, &repeated_keys, &unordered_keys, &tagged, &yaml11})
      f(*list);
  }
};

// The heap lists of the last run that ended, taken by the next run that starts (a run meanwhile
// starts with empty lists).
large_memory::Spare<Findings> spare_findings;

Findings take_spare() { return spare_findings.take(); }

void give_back(Findings& findings) {
  findings.each([](FindingList& list) { large_memory::clear_for_reuse(list); });
  spare_findings.give_back(findings);
}

// Which checks the walk looks for.
struct Wanted {
  bool flow;
  bool repeated_keys;
  bool unordered_keys;
  bool tags;
  bool yaml11;
  const custom_tags_validation::TagTable* tag_table;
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
    if (wanted_.tags && custom_tags_validation::is_reported(node, *wanted_.tag_table))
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
void emit(const FindingList& findings, const std::vector<yaml_parser::Document>& documents,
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
  const custom_tags_validation::TagTable table =
      custom_tags_validation::make_tag_table(options.custom_tags);
  const Wanted wanted{checks.flow_style_enabled,
                      checks.duplicate_keys_enabled,
                      options.key_ordering,
                      !options.custom_tags.empty(),
                      options.yaml12,
                      &table};
  Findings findings = take_spare();
  for (std::uint32_t d = 0; d < documents.size(); ++d)
    Walk(wanted, findings, d).walk(documents[d].root, 0, false);
  // A finding makes at most one diagnostic: the list takes its room at once instead of growing
  // through every size below it, each step on fresh pages and copying what it held. Every
  // finding but an anchor or an alias makes exactly one; an anchor makes one only when unused,
  // an alias only when unresolved, so theirs are not counted as sure to come.
  std::size_t most = out.size();
  findings.each([&](const FindingList& list) { most += list.size(); });
  const std::size_t sure = most - findings.anchored.size() - findings.aliases.size();
  lsp_types::reserve_diagnostics(out, most, sure);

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
  emit(findings.tagged, documents, [&](const Node& node, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(out, custom_tags_validation::tag_diagnostic(node, table, cursor));
  });
  emit(findings.yaml11, documents, [&](const Node& node, lsp_types::PositionCursor& cursor) {
    lsp_types::add_diagnostic(out, yaml11_compat::scalar_diagnostic(node, cursor));
  });
  give_back(findings);
}

} // namespace lint
