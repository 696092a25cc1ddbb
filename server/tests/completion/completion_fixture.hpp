// Test support: a YAML text with "^" at the cursor and an optional schema JSON text in, the
// completion list out, one item per line:
//   <label> (<Field|Value|Snippet>)[ detail=<d>][ sort=<s>][ insert=<i>][ deprecated][ doc=<d>]
// with line breaks in texts written as "\n".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "completion/item.hpp"
#include "schema/model.hpp"
#include "yaml_parser/pos.hpp"

namespace completion_test {

/// Compiles `schema_json` (a test failure when it is not a schema); nullptr for "".
schema::SchemaPtr compile(std::string_view schema_json);

/// The text without its one "^", and the byte offset the "^" stood at.
std::pair<std::string, std::uint32_t> strip_cursor(std::string_view marked);

/// One line per item, in answer order.
std::vector<std::string> render(const completion::CompletionItems& items);

/// Completion at the "^" of `marked`, as the server runs it: the text loaded into a snapshot
/// whose columns count `unit`, the cursor sent as an editor position and converted back.
completion::CompletionItems
complete(std::string_view marked, const schema::JsonSchema* schema,
         yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues);

/// `render(complete(...))`.
std::vector<std::string> lines(std::string_view marked, std::string_view schema_json = "");

/// The same lines sorted, for answers whose order follows a schema map.
std::vector<std::string> sorted_lines(std::string_view marked, std::string_view schema_json = "");

} // namespace completion_test
