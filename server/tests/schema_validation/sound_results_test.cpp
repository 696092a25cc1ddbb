// Results that must be right on real schemas: false sub-schemas, enum and const on collections,
// the compile depth cut, YAML 1.1 advisories inside branches, every combinator branch, the work
// budget, and references into other documents compiled with their own base. Each row is a small
// reproduction of a false result once seen with a published schema and its own valid samples.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema/cache.hpp"
#include "schema/compile.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "validation_fixture.hpp"
#include "json/parse.hpp"

namespace {

using kavex_test::as_expected;
using kavex_test::Case;
using kavex_test::Expected;
using kavex_test::run_cases;

std::string repeated(const std::string& item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += (i == 0 ? "" : ",") + item;
  return out;
}

TEST(SoundResults, FalseRefusesEverything) {
  const std::string refused = "Value at a must not match the schema defined in 'not'";
  run_cases({
      {"false property",
       "a: 1",
       R"({"properties":{"a":false}})",
       {{"schemaNot", 1, 0, 3, 0, 4, refused}}},
      {"a oneOf branch that excludes a key",
       "a: 1",
       R"({"type":"object","oneOf":[{"required":["a"]},{"properties":{"a":false}}]})",
       {}},
      {"false root",
       "x",
       "false",
       {{"schemaNot", 1, 0, 0, 0, 1,
         "Value at <root> must not match the schema defined in 'not'"}}},
      {"false items refuse every item, kept in place in prefixItems",
       "[1, 2]",
       R"({"prefixItems":[true,false]})",
       {{"schemaNot", 1, 0, 4, 0, 5, "Value at [1] must not match the schema defined in 'not'"}}},
      {"false in anyOf never matches",
       "1",
       R"({"anyOf":[false,{"type":"string"}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 2 allowed schemas (anyOf)"}}},
      {"additionalProperties false keeps its own message",
       "b: 1",
       R"({"additionalProperties":false})",
       {{"schemaAdditionalProperty", 2, 0, 0, 0, 1,
         "Additional property 'b' is not allowed at <root>"}}},
  });
}

} // namespace
