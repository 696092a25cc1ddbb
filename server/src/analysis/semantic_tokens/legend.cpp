/*
 * Builds the fixed legend and serializes one to JSON in array order, because clients resolve each
 * token's numbers by position in these lists.
 */
#include "analysis/semantic_tokens/legend.hpp"

#include <nlohmann/json.hpp>

namespace analysis::semantic_tokens {

SemanticTokensLegend legend() {
  // Reordering names shifts their numbers: "comment" at index 6 must match `TokenType::Comment`,
  // and "declaration" at index 0 is bit value 1.
  return SemanticTokensLegend{
      {"property", "string", "number", "keyword", "variable", "type", "comment", "operator"},
      {"declaration"},
  };
}

nlohmann::json to_json(const SemanticTokensLegend& legend) {
  nlohmann::json types = nlohmann::json::array();
  for (std::string_view type : legend.token_types) {
    types.push_back(std::string(type));
  }
  nlohmann::json modifiers = nlohmann::json::array();
  for (std::string_view modifier : legend.token_modifiers) {
    modifiers.push_back(std::string(modifier));
  }
  return nlohmann::json{{"tokenTypes", std::move(types)}, {"tokenModifiers", std::move(modifiers)}};
}

} // namespace analysis::semantic_tokens
