// The semantic-token legend: the token types and modifiers that `initialize` announces and that
// the token data refers to by number. The capability and the data must never disagree, so both
// take their numbers from here.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string_view>

namespace analysis::semantic_tokens {

/// Token type numbers: the position of each type in `SemanticTokensLegend::token_types`.
enum class TokenType : std::uint32_t {
  Property = 0, ///< scalar mapping keys
  String = 1,   ///< quoted scalars, and plain scalars that are neither keywords nor numbers
  Number = 2,   ///< plain scalars of number form
  Keyword = 3,  ///< plain null and boolean words
  Variable = 4, ///< anchors and aliases
  Type = 5,     ///< tags
  Comment = 6,  ///< comments
  Operator = 7, ///< the indicator of a literal or folded block scalar
};

/// Modifier bits: bit i is the i-th entry of `SemanticTokensLegend::token_modifiers`.
inline constexpr std::uint32_t declaration_modifier = 1; ///< set on anchors

/// The legend as the protocol's SemanticTokensLegend. The names are static literals.
struct SemanticTokensLegend {
  std::array<std::string_view, 8> token_types;
  std::array<std::string_view, 1> token_modifiers;
};

/// Types "property", "string", "number", "keyword", "variable", "type", "comment", "operator" (in
/// `TokenType` order) and the one modifier "declaration". A fresh value each call; no allocation.
SemanticTokensLegend legend();

/// {"tokenTypes": [...], "tokenModifiers": [...]}, ready for the "semanticTokensProvider"
/// capability.
nlohmann::json to_json(const SemanticTokensLegend& legend);

} // namespace analysis::semantic_tokens
