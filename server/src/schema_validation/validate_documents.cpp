/*
 * Walks each document's root against the one schema from depth 0, gathering the findings in a
 * single list.
 */
#include "schema_validation/validate_documents.hpp"

#include "schema_validation/walk/walk.hpp"

namespace schema_validation {

std::vector<lsp_types::Diagnostic> validate(std::span<const yaml_parser::Document> documents,
                                            const schema::JsonSchema& schema,
                                            const ValidationOptions& options) {
  std::vector<lsp_types::Diagnostic> diagnostics;
  for (const auto& document : documents) {
    // A new context per document starts with null anchors and budget, so validate_node sets up
    // both anew.
    ValidationContext context{diagnostics, document.line_index(), options.format_validation,
                              options.yaml12};
    validate_node(document.root, schema, {}, context, 0);
  }
  return diagnostics;
}

} // namespace schema_validation
