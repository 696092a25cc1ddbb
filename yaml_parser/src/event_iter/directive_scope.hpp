// The directive state of one document: its %TAG table, the number of directive lines read for it
// and its %YAML version. Filled between documents, read by the next document start, and reset at
// every "..." and every in-document "---".
#pragma once

#include "event/event.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace yaml_parser {

struct DirectiveScope {
  /// handle ("!", "!!", "!e!") -> prefix; no default entries (the standard handles are built
  /// into tag resolution).
  std::unordered_map<std::string, std::string> tag_handles;
  std::size_t directive_count = 0; ///< %YAML, %TAG and reserved directives alike
  std::optional<YamlVersionNumber> version;
};

} // namespace yaml_parser
