/*
 * Builds a single lens from copied strings, so the result can outlive `url` and `schema`.
 */
#include "decorators/code_lens.hpp"

namespace decorators::code_lens {

std::vector<CodeLens> code_lenses(std::string_view url, const schema::JsonSchema* schema) {
  // The null test must precede the read of `title`.
  std::string title = schema != nullptr && schema->title ? *schema->title : std::string(url);
  return {
      CodeLens{yaml_parser::Span{}, Command{std::move(title), "vscode.open", {std::string(url)}}}};
}

} // namespace decorators::code_lens
