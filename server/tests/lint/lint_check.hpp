// Test support for the lint checks: load a text the way the server does and print diagnostics
// as one readable line each, so expectations read as text:
//   <code> <severity E/W/I> <line>:<char>-<line>:<char>[ unnecessary] <message>
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"

namespace lint_test {

/// The documents of `text` with the server's loader limits; fails the test on a load error.
std::vector<yaml_parser::Document> load(std::string_view text);

/// One line per diagnostic (see above); also checks the fields every server diagnostic shares.
std::string render(const std::vector<lsp_types::Diagnostic>& diagnostics);

/// A check run per document root with depth 0, as the pipeline does.
using PerDocument =
    std::function<void(const yaml_parser::Node& root, std::vector<lsp_types::Diagnostic>& out,
                       const yaml_parser::LineIndex& index)>;

/// Loads `text`, runs `check` on every document in order, renders the result.
std::string run_per_document(std::string_view text, const PerDocument& check);

} // namespace lint_test
