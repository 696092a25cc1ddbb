#include "editing/formatter/format_yaml.hpp"

#include "editing/formatter/check.hpp"
#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/loader.hpp"

#include <memory>

namespace editing::formatter {
std::string format_yaml(std::string_view text, const YamlFormatOptions& options) {
  auto loaded = yaml_parser::loader::load(text);
  if (!loaded)
    return std::string(text);
  return format_yaml(text, *loaded, options);
}

std::string format_yaml(std::string_view text, const std::vector<yaml_parser::Document>& documents,
                        const YamlFormatOptions& options) {
  // Comments are found with the tree as loaded: a "#" inside an entry that duplicate removal
  // drops is still part of a scalar, not a comment.
  const auto comments = scan_comments(text, documents);
  if (documents.empty()) {
    // Nothing but blank lines and markers gives nothing but the byte-order mark, which says how
    // the file is encoded; comments are kept as they are.
    if (!comments.empty())
      return std::string(text);
    return std::string(text.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view());
  }
  // Where common readers read the text otherwise than this loader, no layout of it is safe.
  if (!text_read_alike(text, documents))
    return std::string(text);
  const std::vector<yaml_parser::Document>* data = &documents;
  std::vector<yaml_parser::Document> deduplicated;
  if (options.remove_duplicate_keys) {
    deduplicated = documents;
    for (auto& d : deduplicated)
      remove_duplicate_keys(d.root);
    data = &deduplicated;
  }
  std::string out = render_documents(text, *data, comments, options);
  if (out == text)
    return out;
  // The output is loaded where it lies (no copy of it for the line index) and taken back once
  // the check, which keeps no reference to it, is over.
  auto shared = std::make_shared<std::string>(std::move(out));
  if (check_candidate(CheckedOriginal{text, *data, comments, /*read_alike=*/true} /* gated above */,
                      std::shared_ptr<const std::string>(shared), options) != CheckFailure::None)
    return std::string(text);
  return std::move(*shared);
}

std::string format_subtree(const yaml_parser::Node& node, const YamlFormatOptions& options,
                           unsigned column) {
  std::string printed = render_node(node, options, column > 0);
  while (!printed.empty() && printed.back() == '\n')
    printed.pop_back();
  if (column == 0)
    return printed;
  const std::string indent(column, ' ');
  std::string out;
  out.reserve(printed.size() + printed.size() / 8);
  std::size_t start = 0;
  bool first = true;
  while (!printed.empty()) {
    std::size_t nl = printed.find('\n', start);
    const bool last = nl == std::string::npos;
    if (last)
      nl = printed.size();
    std::string_view line(printed.data() + start, nl - start);
    if (!last && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!first) {
      out += '\n';
      // An empty line stays empty: the column's spaces would end it in a blank that no value
      // holds (a block scalar reads an empty line the same with or without them).
      if (!line.empty())
        out += indent;
    }
    out.append(line);
    first = false;
    if (last)
      break;
    start = nl + 1;
  }
  return out;
}

} // namespace editing::formatter
