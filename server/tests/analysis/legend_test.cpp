// The legend announced to the editor: its exact JSON, and the type numbers the token data uses.
#include <gtest/gtest.h>

#include "analysis/semantic_tokens/legend.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace analysis::semantic_tokens;

TEST(Legend, ExactJsonForTheCapability) {
  // The dumped text is compared whole, so reordering the names fails here even if the set of names
  // stays the same.
  EXPECT_EQ(to_json(legend()).dump(),
            R"({"tokenModifiers":["declaration"],"tokenTypes":["property","string","number",)"
            R"("keyword","variable","type","comment","operator"]})");
}

TEST(Legend, TypeNumbersNameTheirPositionInTheLegend) {
  const auto l = legend();
  const std::pair<TokenType, std::string_view> types[] = {
      {TokenType::Property, "property"}, {TokenType::String, "string"},
      {TokenType::Number, "number"},     {TokenType::Keyword, "keyword"},
      {TokenType::Variable, "variable"}, {TokenType::Type, "type"},
      {TokenType::Comment, "comment"},   {TokenType::Operator, "operator"},
  };
  for (const auto& [type, name] : types) {
    // The enum value is the index sent in the token data: Comment is 6, so entry 6 must read
    // "comment". A legend that is too short makes at() throw.
    EXPECT_EQ(l.token_types.at(static_cast<std::size_t>(type)), name);
  }
  // Modifiers are a bit set, unlike types: bit 0, value 1, selects entry 0 of the modifier names.
  EXPECT_EQ(declaration_modifier, 1u << 0);
  EXPECT_EQ(l.token_modifiers.at(0), "declaration");
}

} // namespace
