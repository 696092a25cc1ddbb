// Shared by the formatter's corpus test and its fuzz target: the three guarantees checked from
// the outside, and why the formatter would hold a text back.
#pragma once

#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/loader.hpp"

#include <string>
#include <string_view>

namespace editing::formatter::testing {

/// Empty when the formatted text keeps the guarantees; otherwise which one it breaks.
inline std::string check_guarantees(std::string_view text, const YamlFormatOptions& options) {
  const std::string out = format_yaml(text, options);
  // The text given back unchanged keeps everything (with duplicate removal asked for, it still
  // holds its duplicates, which is the safe answer).
  if (out == text)
    return "";
  auto before = yaml_parser::loader::load(text);
  if (!before)
    return "a text that does not load was changed";
  // Comments are found in the tree as loaded: a "#" inside a value that duplicate removal drops
  // is text of that value, not a comment.
  const auto text_comments = comment_multiset(text, scan_comments(text, *before));
  if (options.remove_duplicate_keys)
    for (auto& d : *before)
      remove_duplicate_keys(d.root);
  auto after = yaml_parser::loader::load(out);
  if (before->empty())
    return (out.empty() || out == text) ? "" : "a text without documents was changed";
  if (!after)
    return "the output does not load";
  if (!same_data(*before, *after))
    return "the output loads to other data";
  if (text_comments != comment_multiset(out, scan_comments(out, *after)))
    return "the output lost or added a comment";
  if (format_yaml(out, options) != out)
    return "formatting the output again changes it";
  return "";
}

/// Empty when `format_yaml` accepts its own layout of the text; otherwise the guarantee that
/// held the layout back (so the text came back unchanged).
inline std::string held_back(std::string_view text, const YamlFormatOptions& options) {
  auto docs = yaml_parser::loader::load(text);
  if (!docs || docs->empty())
    return "";
  const auto comments = scan_comments(text, *docs);
  if (options.remove_duplicate_keys)
    for (auto& d : *docs)
      remove_duplicate_keys(d.root);
  const std::string out = render_documents(text, *docs, comments, options);
  if (out == text)
    return "";
  auto again = yaml_parser::loader::load(out);
  if (!again)
    return "layout does not load: " + again.error().display();
  if (!same_data(*docs, *again))
    return "layout changes the data";
  const auto out_comments = scan_comments(out, *again);
  if (comment_multiset(text, comments) != comment_multiset(out, out_comments))
    return "layout loses a comment";
  if (render_documents(out, *again, out_comments, options) != out)
    return "layout is not idempotent";
  return "";
}

} // namespace editing::formatter::testing
