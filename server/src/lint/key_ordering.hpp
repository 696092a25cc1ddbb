// The key-order check: in each mapping, every scalar key that sorts before some earlier key
// (byte order, not a locale collation) is reported. Null keys, alias keys and collection keys
// take no part; equal keys are not reported.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace lint::key_ordering {

/// Appends "mapKeyOrder" Warnings ("Key '<key>' is out of alphabetical order", never shortened,
/// over the key's span) for `node` and every mapping up to 100 levels below it; `depth` is the
/// level of `node`. Values are examined, keys are not searched inside.
void check_yaml_ordering(const yaml_parser::Node& node, std::vector<lsp_types::Diagnostic>& out,
                         std::size_t depth, const yaml_parser::LineIndex& index);

/// Calls `found(key)` for each key of `mapping` that the check reports, in entry order.
template <class Found>
void for_each_out_of_order_key(const yaml_parser::Node::Mapping& mapping, Found&& found) {
  // std::string_view compares through char_traits<char>, which orders bytes as unsigned
  // values with a prefix first: plain byte order.
  bool any = false;
  std::string_view maximum;
  for (const auto& entry : mapping.entries) {
    const auto* scalar = entry.first.template get<yaml_parser::Node::Scalar>();
    // Only scalar keys whose tag is not the core null tag take part in the order.
    if (scalar == nullptr || scalar->tag() == kCoreNullTag)
      continue;
    const std::string_view text = scalar->value;
    if (any && text < maximum) {
      found(entry.first);
    } else {
      maximum = text;
      any = true;
    }
  }
}

/// The diagnostic of `key`, a scalar key the check reports, positioned through `cursor`.
lsp_types::Diagnostic out_of_order_diagnostic(const yaml_parser::Node& key,
                                              lsp_types::PositionCursor& cursor);

} // namespace lint::key_ordering
