// The codes of the server's own diagnostics, one name per code. The texts are part of the
// server's interface: users write them in suppression comments ("# kavex-yaml-disable-next-line
// duplicateKey") and editors show them, so a text never changes once published. Every
// diagnostic the server makes takes its code from here. Each name views a string literal, so its
// `data()` is a null-terminated text where an interface takes `const char*`.
#pragma once

#include <string_view>

namespace lsp_types::codes {

// Loading the text.
inline constexpr std::string_view yaml_syntax = "yamlSyntax";
inline constexpr std::string_view invalid_character = "invalidCharacter";

// The lint checks.
inline constexpr std::string_view unresolved_alias = "unresolvedAlias";
inline constexpr std::string_view unused_anchor = "unusedAnchor";
inline constexpr std::string_view flow_map = "flowMap";
inline constexpr std::string_view flow_seq = "flowSeq";
inline constexpr std::string_view duplicate_key = "duplicateKey";
inline constexpr std::string_view map_key_order = "mapKeyOrder";
inline constexpr std::string_view unknown_tag = "unknownTag";
inline constexpr std::string_view tag_type_mismatch = "tagTypeMismatch";
inline constexpr std::string_view yaml11_boolean = "yaml11Boolean";
inline constexpr std::string_view yaml11_octal = "yaml11Octal";

// Schema validation: types and values.
inline constexpr std::string_view schema_type = "schemaType";
inline constexpr std::string_view schema_yaml11_boolean_type = "schemaYaml11BooleanType";
inline constexpr std::string_view schema_yaml11_boolean = "schemaYaml11Boolean";
inline constexpr std::string_view schema_yaml11_octal = "schemaYaml11Octal";
inline constexpr std::string_view schema_enum = "schemaEnum";
inline constexpr std::string_view schema_const = "schemaConst";
inline constexpr std::string_view schema_not = "schemaNot";

// Schema validation: strings and numbers.
inline constexpr std::string_view schema_pattern = "schemaPattern";
inline constexpr std::string_view schema_pattern_limit = "schemaPatternLimit";
inline constexpr std::string_view schema_min_length = "schemaMinLength";
inline constexpr std::string_view schema_max_length = "schemaMaxLength";
inline constexpr std::string_view schema_format = "schemaFormat";
inline constexpr std::string_view schema_minimum = "schemaMinimum";
inline constexpr std::string_view schema_maximum = "schemaMaximum";
inline constexpr std::string_view schema_multiple_of = "schemaMultipleOf";
inline constexpr std::string_view schema_content_encoding = "schemaContentEncoding";
inline constexpr std::string_view schema_content_media_type = "schemaContentMediaType";
inline constexpr std::string_view schema_content_schema = "schemaContentSchema";

// Schema validation: mappings.
inline constexpr std::string_view schema_required = "schemaRequired";
inline constexpr std::string_view schema_dependent_required = "schemaDependentRequired";
inline constexpr std::string_view schema_min_properties = "schemaMinProperties";
inline constexpr std::string_view schema_max_properties = "schemaMaxProperties";
inline constexpr std::string_view schema_additional_property = "schemaAdditionalProperty";
inline constexpr std::string_view schema_unevaluated_property = "schemaUnevaluatedProperty";

// Schema validation: sequences. An item past the prefix that "additionalItems": false refuses
// carries the plural "schemaAdditionalProperties", unlike a mapping's refused key.
inline constexpr std::string_view schema_additional_items = "schemaAdditionalProperties";
inline constexpr std::string_view schema_min_items = "schemaMinItems";
inline constexpr std::string_view schema_max_items = "schemaMaxItems";
inline constexpr std::string_view schema_unique_items = "schemaUniqueItems";
inline constexpr std::string_view schema_contains = "schemaContains";

// Schema validation stopped: the document's work budget ran out.
inline constexpr std::string_view schema_work_limit = "schemaWorkLimit";
// Schema validation stopped at its depth limit: the value there and below was not validated.
inline constexpr std::string_view schema_depth_limit = "schemaDepthLimit";

// The schema a "$schema=" comment names could not be had (refused URL, failed download or
// compilation).
inline constexpr std::string_view schema_load_failed = "schemaLoadFailed";

} // namespace lsp_types::codes
