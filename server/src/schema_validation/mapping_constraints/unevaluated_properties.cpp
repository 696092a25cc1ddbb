// unevaluatedProperties: every scalar key that no properties / patternProperties of the schema
// or of its branches names is refused (false) or validated against the given schema. Which keys
// count as evaluated is a structural question, answered without validating anything.
#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/mapping_constraints/keys.hpp"
#include "schema_validation/mapping_constraints/report.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"

namespace schema_validation::mapping_constraints {

void validate_unevaluated_properties(const Entries& entries, const schema::JsonSchema& schema,
                                     const Path& path, ValidationContext& context,
                                     std::uint32_t depth) {
  if (!schema.unevaluated_properties)
    return;
  const auto& rule = *schema.unevaluated_properties;
  detail::Reporter report(path, context);
  detail::ChildPath child(path);
  for (const auto& entry : entries) {
    const auto* key = scalar_key(entry);
    if (key == nullptr)
      continue;
    const std::string_view name = key->value.view();
    if (support::collect_evaluated_properties(schema, name))
      continue;
    if (rule.is_denied()) {
      report.warning(entry.first.loc(), std::string(lsp_types::codes::schema_unevaluated_property),
                     "Unevaluated property '" + std::string(name) + "' is not allowed at " +
                         report.path_text());
    } else if (const auto* sub_schema = rule.schema()) {
      validate_node(entry.second, *sub_schema, child.with(name), context, depth + 1);
    }
  }
}

} // namespace schema_validation::mapping_constraints
