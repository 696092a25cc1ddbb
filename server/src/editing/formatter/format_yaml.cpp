#include "editing/formatter/format_yaml.hpp"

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
  auto& docs = *loaded;
  if (docs.empty()) {
    // Nothing but blank lines and markers gives nothing; comments are kept as they are.
    std::vector<yaml_parser::Document> none;
    if (!scan_comments(text, none).empty())
      return std::string(text);
    return std::string();
  }
  if (options.remove_duplicate_keys) {
    for (auto& d : docs)
      remove_duplicate_keys(d.root);
  }
  const auto comments = scan_comments(text, docs);
  std::string out = render_documents(text, docs, comments, options);
  if (out == text)
    return out;

  // The three guarantees; any failure gives the text back as it was. The output is loaded
  // where it lies (no copy of it for the line index) and taken back once the check is over.
  auto shared = std::make_shared<std::string>(std::move(out));
  const std::string_view view = *shared;
  bool kept = false;
  {
    auto reloaded = yaml_parser::Loader{}.load(
        std::make_shared<const yaml_parser::LineIndex>(std::shared_ptr<const std::string>(shared)));
    if (reloaded && same_data(docs, *reloaded)) {
      const auto out_comments = scan_comments(view, *reloaded);
      kept = comment_multiset(text, comments) == comment_multiset(view, out_comments) &&
             render_documents(view, *reloaded, out_comments, options) == view;
    }
  }
  if (!kept)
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
