// Scalar resolution: which of the YAML 1.2 standard tags a plain scalar's text takes under the
// Failsafe, JSON and Core schemas. Pure recognisers over a text; they allocate nothing. Applying
// them to a tree is the loader's job (loader/apply_schema.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yaml_parser {

/// How untagged nodes get their tag. One byte; both loader configurations use `Core`.
enum class ScalarSchema : std::uint8_t { Failsafe = 0, Json = 1, Core = 2 };

/// The YAML version whose rules a document is checked and formatted under (YAML 1.1 reads more
/// plain words as booleans, numbers and dates). The one enumeration the server's settings, the
/// lint checks and the formatter share.
enum class YamlVersion : std::uint8_t {
  V1_1 = 0, ///< YAML 1.1 rules
  V1_2 = 1, ///< YAML 1.2 rules, the default
};

namespace schema {

/// The standard tags (static texts, shared by every node that gets one).
inline constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";
inline constexpr std::string_view kIntTag = "tag:yaml.org,2002:int";
inline constexpr std::string_view kFloatTag = "tag:yaml.org,2002:float";
inline constexpr std::string_view kBoolTag = "tag:yaml.org,2002:bool";
inline constexpr std::string_view kNullTag = "tag:yaml.org,2002:null";
inline constexpr std::string_view kSeqTag = "tag:yaml.org,2002:seq";
inline constexpr std::string_view kMapTag = "tag:yaml.org,2002:map";

/// Core int: decimal without leading zero (optionally signed), or unsigned "0o" octal or "0x"
/// hexadecimal (lower-case prefix only).
bool is_core_int(std::string_view text);
/// Core float: ".nan" forms (unsigned), optionally signed ".inf" forms, or a decimal float.
bool is_core_float(std::string_view text);
/// The unsigned decimal float form: mantissa with "." or an exponent (plain integers are not
/// floats here).
bool is_core_decimal_float(std::string_view text);
/// The tag a plain untagged scalar gets under the Core schema (one of the static tags).
/// (A reference to one of the constants above, so nodes can refer to it.)
const std::string_view& resolve_core_plain(std::string_view text);

enum class JsonType : std::uint8_t { Int, Float, Bool, Null };
/// JSON float form: -?(0|[1-9][0-9]*)(\.[0-9]*)?([eE][-+]?[0-9]+)?
bool is_json_float(std::string_view text);
/// The JSON type of a plain scalar's text, or nothing when it matches none.
std::optional<JsonType> resolve_json_plain(std::string_view text);
/// The static tag of a JSON type.
const std::string_view& json_type_tag(JsonType type);

} // namespace schema
} // namespace yaml_parser
