// Validation of every document of one text against one compiled schema: the entry point the
// diagnostics run uses. A plain function of the loaded documents: no lock, no I/O, and nothing of
// the snapshot that holds them (the caller hands over its documents).
#pragma once

#include <span>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace schema_validation {

struct ValidationOptions {
  bool format_validation = true; ///< the `formatValidation` setting
  bool yaml12 = true;            ///< the document is read as YAML 1.2 (false: YAML 1.1)
};

/// The schema diagnostics of every document of `documents`, in document order, each document
/// with its own line index. O(nodes × schema work).
std::vector<lsp_types::Diagnostic> validate(std::span<const yaml_parser::Document> documents,
                                            const schema::JsonSchema& schema,
                                            const ValidationOptions& options);

} // namespace schema_validation
