// The formatter's options for one request on one document, filled the same way for formatting,
// range formatting and code actions: the formatting settings, the document's YAML version and,
// unless `formatRespectEditorconfig` is off, the `.editorconfig` values of its file.
#pragma once

#include "document_store/snapshot.hpp"
#include "editing/formatter/format_options.hpp"
#include "server/settings.hpp"

#include <cstdint>

namespace server {

/// The options for formatting `snapshot` with an indentation of `tab_size` spaces (the request's
/// `tabSize`; 2 for code actions). `print_width` is `formatPrintWidth`, else EditorConfig
/// "max_line_length", else 80; the line ending and final newline come from EditorConfig
/// ("end_of_line", "insert_final_newline"), else "\n" and on; every flag setting that is unset
/// takes its default; the YAML version is the document's "$yamlVersion=" comment, else the
/// `yamlVersion` setting. `indent_width` holds the width the formatter really uses: a tab size
/// of 0 becomes 2 and anything above 16 is 16. Reads `.editorconfig` files on a cache miss;
/// never fails.
editing::formatter::YamlFormatOptions
request_format_options(const Settings& settings, const document_store::Snapshot& snapshot,
                       std::uint64_t tab_size);

} // namespace server
