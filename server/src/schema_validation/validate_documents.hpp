// Validation of every document of a snapshot against one compiled schema: the entry point the
// diagnostics run uses. A plain function: no lock, no I/O.
#pragma once

#include <vector>

#include "document_store/snapshot.hpp"
#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"

namespace schema_validation {

struct ValidationOptions {
  bool format_validation = true; ///< the `formatValidation` setting
  bool yaml12 = true;            ///< the document is read as YAML 1.2 (false: YAML 1.1)
};

/// The schema diagnostics of every document of `snapshot`, in document order, each document with
/// its own line index. O(nodes × schema work).
std::vector<lsp_types::Diagnostic> validate(const document_store::Snapshot& snapshot,
                                            const schema::JsonSchema& schema,
                                            const ValidationOptions& options);

} // namespace schema_validation
