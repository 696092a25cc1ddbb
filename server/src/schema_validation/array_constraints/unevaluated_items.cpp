// unevaluatedItems: the items past the leading ones that the schema's prefixItems / items /
// allOf evaluate are validated against the given schema. It reports nothing itself; only the
// sub-schema's keywords do.
#include "schema_validation/mapping_constraints/report.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"

namespace schema_validation::array_constraints {

void validate_unevaluated_items(const Items& items, const schema::JsonSchema& schema,
                                const Path& path, ValidationContext& context, std::uint32_t depth) {
  if (!schema.unevaluated_items || items.empty())
    return;
  const std::uint64_t evaluated = support::collect_evaluated_item_count(schema);
  if (evaluated >= items.size())
    return;
  detail::ChildPath child(path);
  for (std::size_t i = static_cast<std::size_t>(evaluated); i < items.size(); ++i) {
    validate_node(items[i], *schema.unevaluated_items, child.with("[" + std::to_string(i) + "]"),
                  context, depth + 1);
  }
}

} // namespace schema_validation::array_constraints
