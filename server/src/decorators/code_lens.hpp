// The lens over a document's first line that names its schema and opens it when clicked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schema/model.hpp"
#include "yaml_parser/pos.hpp"

namespace decorators::code_lens {

/// The command a lens runs: `arguments` are JSON strings.
struct Command {
  std::string title;
  std::string command;
  std::vector<std::string> arguments;
  friend bool operator==(const Command&, const Command&) = default;
};

struct CodeLens {
  yaml_parser::Span span; ///< the bytes of the text the lens stands over
  Command command;
  friend bool operator==(const CodeLens&, const CodeLens&) = default;
};

/// One lens at the start of the document titled with the schema's title (an empty one too),
/// else with `url`; clicking runs "vscode.open" on `url`. `schema` is null while it is not
/// compiled yet.
std::vector<CodeLens> code_lenses(std::string_view url, const schema::JsonSchema* schema);

} // namespace decorators::code_lens
