// The walk of a YAML node tree against one compiled schema: `validate_node` walks one node and
// appends diagnostics. The keyword modules (types, scalars, mappings, sequences, combinators)
// re-enter it for children and branches, so the whole tree is covered by mutual recursion
// bounded by the depth limit. Its own folder sits below every keyword module, so they and the
// walk that calls them include no folder above them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace schema_validation {

namespace support {
class AnchorIndex;

/// The work one document's validation may do, in schema applications (`validate_node` calls,
/// branches and items included). Combinators over recursive references can multiply the work
/// far beyond the sizes of document and schema; the budget keeps it bounded. Once spent, every
/// further application does nothing and no combinator reports from a partial trial.
struct WorkBudget {
  std::uint64_t remaining = 0;
  bool spent = false;
  /// The document whose size may add to the budget once `remaining` runs out (see
  /// `budget_for_document`); null when nothing more is to come.
  const yaml_parser::Node* grows_with = nullptr;
  /// The applications in progress, outermost first: the node's span and the schema of every
  /// `validate_node` call not yet returned (a span, since dependentSchemas and propertyNames
  /// apply to copies of a node). At the depth limit a chain that applies one schema to one node
  /// twice went round a cycle of the schema's own (`{"allOf": [{"$ref": "#"}]}`), whose work
  /// below was done already by the shorter chain: nothing is left unvalidated there.
  std::vector<std::pair<yaml_parser::Span, const schema::JsonSchema*>> applying;

  /// Takes one application; false (and `spent`) when none is left.
  bool take() {
    if (remaining == 0 && !grow()) {
      spent = true;
      return false;
    }
    --remaining;
    return true;
  }

private:
  /// Adds what the size of `grows_with` allows beyond the floor it started with; once only.
  bool grow();
};

/// The budget of the document `node`: `work_budget_for(node)`, given as its floor of 1,000,000
/// and the rest only when the floor runs out. Counting the nodes is a walk of the whole tree,
/// which nearly every document, staying under the floor, never needs.
WorkBudget budget_for_document(const yaml_parser::Node& node);
} // namespace support

/// Threaded through every validation call by mutable reference; never stored.
struct ValidationContext {
  /// The list being filled; only ever appended to.
  std::vector<lsp_types::Diagnostic>& diagnostics;
  /// Of the text the nodes come from: turns node spans into editor ranges.
  const yaml_parser::LineIndex& line_index;
  /// The `formatValidation` setting: gates the format and content checks.
  bool format_validation = true;
  /// True when the document is read as YAML 1.2, false for YAML 1.1.
  bool yaml12 = true;
  /// Anchors of the document being walked, so an alias is validated as the node it names. Set
  /// by `validate_node` for the length of a depth-0 call; copied into scratch contexts. Null
  /// leaves aliases unchecked.
  support::AnchorIndex* anchors = nullptr;
  /// The work left for the document being walked. Set by `validate_node` for the length of a
  /// depth-0 call that has none yet; shared by scratch and content contexts.
  support::WorkBudget* budget = nullptr;
  /// Whether this context's list already says that the walk stopped at its depth limit: said
  /// once per document, and once per trial list (where it makes the trial undecided).
  bool depth_limit_said = false;
};

/// The location of the node being validated: mapping keys as loaded, "[i]" for sequence items,
/// "(content)" for decoded content.
using Path = std::vector<std::string>;

/// Validates `node` and everything below it against `schema`; depth 0 for a document root.
/// Nothing deeper than 64 is validated: the first node not validated gets one Information
/// "schemaDepthLimit" (once per context). A depth-0 call without a budget gives the document one
/// (`support::work_budget_for`); when it runs out, the walk stops and one Warning
/// "schemaWorkLimit" on the document's first line says that validation was cut short.
void validate_node(const yaml_parser::Node& node, const schema::JsonSchema& schema,
                   const Path& path, ValidationContext& context, std::uint32_t depth);

namespace mapping_constraints {
using Entries = decltype(yaml_parser::Node::Mapping::entries);
void validate_mapping(const Entries& entries, yaml_parser::Span span,
                      const schema::JsonSchema& schema, const Path& path,
                      ValidationContext& context, std::uint32_t depth);
void validate_unevaluated_properties(const Entries& entries, const schema::JsonSchema& schema,
                                     const Path& path, ValidationContext& context,
                                     std::uint32_t depth);
} // namespace mapping_constraints

namespace array_constraints {
using Items = decltype(yaml_parser::Node::Sequence::items);
void validate_sequence(const Items& items, yaml_parser::Span span, const schema::JsonSchema& schema,
                       const Path& path, ValidationContext& context, std::uint32_t depth);
void validate_unevaluated_items(const Items& items, const schema::JsonSchema& schema,
                                const Path& path, ValidationContext& context, std::uint32_t depth);
} // namespace array_constraints

namespace composition {
void validate_composition(const yaml_parser::Node& node, const schema::JsonSchema& schema,
                          const Path& path, ValidationContext& context, std::uint32_t depth);
} // namespace composition

namespace scalar_constraints {
void validate_scalar_constraints(const yaml_parser::Node& node, const schema::JsonSchema& schema,
                                 const Path& path, ValidationContext& context);
} // namespace scalar_constraints

} // namespace schema_validation
