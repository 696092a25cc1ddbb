// The server's one way of loading a document text: the loader with nesting depth 256 (half of
// what schema validation and the formatter allow, so that their own loads of a text the server
// accepted never hit their limit first), aliases kept, and a failure turned into one diagnostic.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace document_store {

/// Never both non-empty: documents when the load succeeded (possibly none), else exactly one
/// diagnostic.
struct ParseResult {
  std::vector<yaml_parser::Document> documents;
  std::vector<lsp_types::Diagnostic> diagnostics;
};

inline constexpr std::size_t kServerNestingDepth = 256;

/// Loads the text of `line_index`; the documents share that index, and positions of the syntax
/// diagnostic count columns in its unit. No state, no lock, never fails.
ParseResult parse_yaml(std::shared_ptr<const yaml_parser::LineIndex> line_index);

/// The same over a text of its own (tests, fuzz targets), columns in Unicode scalar values.
ParseResult parse_yaml(std::string_view text);

} // namespace document_store
