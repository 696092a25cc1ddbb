/*
 * Runs the content keywords as a chain in which each stage feeds the next: decoding yields the
 * bytes, the media type check reads them, and the content schema is applied to what they load as.
 * A stage that fails warns once and ends the chain, so one bad string does not produce follow-on
 * warnings.
 */
#include "schema_validation/scalar_constraints/content_checks.hpp"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/support/base_encoding.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_parser/utf8.hpp"
#include "json/parse.hpp"

namespace schema_validation::scalar_constraints {

using lsp_types::DiagnosticSeverity;

namespace {

// Some decoder's answer: nothing when the name is none of the four.
struct Decoding {
  // Separates an unknown encoding name from text that failed to decode, since bytes is empty in
  // both cases.
  bool known = false;
  std::optional<std::string> bytes;
};

// Names are compared exactly, so "BASE64" counts as unknown.
Decoding decode(std::string_view encoding, std::string_view text) {
  if (encoding == "base64")
    return {true, support::decode_base64(text)};
  if (encoding == "base64url")
    return {true, support::decode_base64url(text)};
  if (encoding == "base32")
    return {true, support::decode_base32(text)};
  if (encoding == "base16")
    return {true, support::decode_base16(text)};
  return {};
}

} // namespace

void validate_content(const yaml_parser::Node& node, std::string_view text,
                      const schema::JsonSchema& schema, const Path& path,
                      ValidationContext& context) {
  if (!schema.content_encoding && !schema.content_media_type && !schema.content_schema)
    return;
  const auto warn = [&](const char* code, std::string message) {
    lsp_types::add_diagnostic(
        context.diagnostics,
        support::make_diagnostic(support::node_range(context.line_index, node),
                                 DiagnosticSeverity::Warning, code, std::move(message)));
  };

  std::optional<std::string> decoded;
  if (schema.content_encoding) {
    Decoding decoding = decode(*schema.content_encoding, text);
    // An unknown encoding ends the whole check silently: without the bytes, neither the media type
    // nor the content schema can be judged.
    if (!decoding.known)
      return;
    if (!decoding.bytes) {
      warn(lsp_types::codes::schema_content_encoding.data(),
           "String at " + support::format_path(path) + " is not valid " + *schema.content_encoding +
               " encoded data");
      return;
    }
    decoded = std::move(decoding.bytes);
  }
  // This view points into decoded when there is one, so decoded must stay unchanged while content
  // is in use.
  const std::string_view content = decoded ? std::string_view(*decoded) : text;

  if (schema.content_media_type && *schema.content_media_type == "application/json") {
    if (!yaml_parser::utf8::is_valid(content) || !json::parse(content).has_value()) {
      warn(lsp_types::codes::schema_content_media_type.data(),
           "String at " + support::format_path(path) + " does not contain valid " +
               *schema.content_media_type + " content");
      return;
    }
  }

  if (!schema.content_schema)
    return;
  // Decoded bytes that are not valid UTF-8 are not loaded; the original text is loaded in their
  // place.
  const std::string_view to_load =
      decoded && yaml_parser::utf8::is_valid(*decoded) ? std::string_view(*decoded) : text;
  const auto loaded = yaml_parser::loader::load(to_load);
  if (!loaded) {
    warn(lsp_types::codes::schema_content_schema.data(),
         "Decoded content at " + support::format_path(path) + " could not be parsed as YAML");
    return;
  }
  Path content_path = path;
  content_path.emplace_back("(content)");
  // The text may hold several YAML documents, and each root is validated separately against the
  // same schema.
  for (const auto& document : *loaded) {
    ValidationContext content_context{context.diagnostics, document.line_index(), true, true};
    content_context.budget = context.budget;
    validate_node(document.root, *schema.content_schema, content_path, content_context, 0);
  }
}

} // namespace schema_validation::scalar_constraints
