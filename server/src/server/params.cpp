/*
 * Turns the raw JSON params of each protocol message into a typed struct, or into an error text
 * that the caller can pass on. The public decoders are built from the small readers at the top:
 * one looks up a member, others check its type, and the first failure ends the decoding. Required
 * fields are refused when absent or of the wrong type, while some optional ones fall back to an
 * unset value. Document URIs are normalized here, so later code can compare them as plain text.
 * The decoders own their params, which lets them move long strings and whole subtrees out instead
 * of copying them.
 */
#include "server/params.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "server/limits.hpp"
#include "url/url.hpp"
#include "yaml_parser/expected.hpp"

namespace server {

namespace {

using nlohmann::json;

// The pieces every decoder is made of; each error text names the field.

lsp::DecodeError missing(const char* field) {
  // Only the innermost key is named, so a missing textDocument.uri reads "missing field `uri`",
  // without its parent.
  return lsp::DecodeError{std::string("missing field `") + field + "`"};
}

lsp::DecodeError wrong_type(const char* field, const char* expected) {
  return lsp::DecodeError{std::string("invalid type for `") + field + "`, expected " + expected};
}

// The member `key` of an object; null when `object` is no object or has no such member.
const json* member(const json& object, const char* key) {
  // Testing the type here lets callers walk down a path without checking each level: a parent that
  // is a string or a number reads the same as one lacking the key.
  if (!object.is_object())
    return nullptr;
  auto it = object.find(key);
  // The pointer leads into `object` itself and holds only while that value lives and the member
  // stays in place. A member whose value is JSON null is found, so callers report it as a wrong
  // type, not as missing.
  return it == object.end() ? nullptr : &*it;
}

// The serialization of a URI text, or why it is none.
yaml_parser::Expected<std::string, lsp::DecodeError> normalize_uri(const json& value) {
  if (!value.is_string())
    return wrong_type("uri", "a string");
  auto parsed = url::parse(value.get_ref<const std::string&>());
  if (!parsed)
    return lsp::DecodeError{"invalid URI: " + std::string(parsed.error().message)};
  // The text is copied into its own string because `parsed` ends with this function. Two spellings
  // that normalize to the same href give the same document key.
  return std::string(parsed->href());
}

// "textDocument.uri", normalized.
yaml_parser::Expected<std::string, lsp::DecodeError> text_document_uri(const json& params) {
  const json* doc = member(params, "textDocument");
  if (!doc)
    return missing("textDocument");
  const json* uri = member(*doc, "uri");
  if (!uri)
    return missing("uri");
  return normalize_uri(*uri);
}

// "position" as an editor position.
yaml_parser::Expected<lsp_types::Position, lsp::DecodeError> request_position(const json& params) {
  const json* position = member(params, "position");
  if (!position)
    return missing("position");
  auto decoded = lsp_types::position_from_json(*position);
  if (!decoded)
    return wrong_type("position", "a Position");
  return *decoded;
}

// textDocument.version: the protocol says integer; anything else is treated as absent, as
// nothing depends on it for correctness.
std::optional<std::int64_t> text_document_version(const json& params) {
  const json* doc = member(params, "textDocument");
  const json* version = doc ? member(*doc, "version") : nullptr;
  // A float such as 1.0 counts as absent too, as does an explicit null; neither makes the message
  // fail.
  if (!version || !version->is_number_integer())
    return std::nullopt;
  return version->get<std::int64_t>();
}

// A JSON number as a float without an out-of-range conversion: magnitudes past the float range
// become infinities (the presentations then treat them like any other infinity).
float to_float(double value) {
  // The largest float, widened to double without loss, so both comparisons below are made in
  // double. 1e39 becomes infinity and -1e39 negative infinity, while 0.5 reaches the cast, which
  // is undefined behaviour for a value outside the float range.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(value))
    return std::numeric_limits<float>::quiet_NaN();
  if (value > kMax)
    return std::numeric_limits<float>::infinity();
  if (value < -kMax)
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The document URI and options.tabSize, shared by both formatting requests.
lsp::Decoded<FormattingParams> uri_and_tab_size(const json& params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  const json* options = member(params, "options");
  if (options == nullptr)
    return missing("options");
  const json* tab_size = member(*options, "tabSize");
  if (tab_size == nullptr)
    return missing("tabSize");
  // The JSON parser stores non-negative integers as unsigned; the second test admits a signed
  // value that is not negative, as code building the JSON may produce. So 4 and 0 pass, while -1,
  // 4.0 and "4" are refused.
  if (!tab_size->is_number_unsigned() &&
      !(tab_size->is_number_integer() && tab_size->get<std::int64_t>() >= 0))
    return wrong_type("tabSize", "an unsigned integer");
  return FormattingParams{std::move(uri).value(), tab_size->get<std::uint64_t>()};
}

// "textDocument.uri", normalized, and "position": what every request about a position starts
// with.
lsp::Decoded<DocumentPositionParams> document_position(const json& params) {
  // The URI is checked before the position, so when both are bad the error is about the URI.
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  auto position = request_position(params);
  if (!position)
    return position.error();
  return DocumentPositionParams{std::move(uri).value(), *position};
}

} // namespace

lsp::Decoded<DocumentPositionParams> decode_document_position(json params) {
  return document_position(params);
}

// Lenient on purpose of its optional parts: only params that are no object fail. A malformed
// capability is treated as one the client did not announce.
lsp::Decoded<InitializeParams> decode_initialize(json params) {
  if (!params.is_object())
    return wrong_type("params", "an object");
  InitializeParams out;
  // Moving the value out leaves its key in place, so the lookups in `capabilities` below are
  // unaffected. An explicit null counts as not given.
  if (auto it = params.find("initializationOptions"); it != params.end() && !it->is_null())
    out.initialization_options = std::move(*it);
  const json* capabilities = member(params, "capabilities");
  const json* general = capabilities ? member(*capabilities, "general") : nullptr;
  const json* encodings = general ? member(*general, "positionEncodings") : nullptr;
  // The client's order is kept, since the protocol lists encodings by preference; entries that are
  // no strings are skipped.
  if (encodings && encodings->is_array())
    for (const auto& encoding : *encodings)
      if (encoding.is_string())
        out.position_encodings.push_back(encoding.get<std::string>());
  const json* workspace = capabilities ? member(*capabilities, "workspace") : nullptr;
  const json* watched = workspace ? member(*workspace, "didChangeWatchedFiles") : nullptr;
  const json* dynamic = watched ? member(*watched, "dynamicRegistration") : nullptr;
  // Anything but a literal true, including an absent level on the path, gives false.
  out.watched_files_dynamic_registration = dynamic && dynamic->is_boolean() && dynamic->get<bool>();
  return out;
}

lsp::Decoded<DidOpenParams> decode_did_open(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  // The non-const operator[] would insert a missing key or throw on a non-object; the URI read
  // above has already proved that textDocument is an object.
  const json* text = member(params["textDocument"], "text");
  if (!text)
    return missing("text");
  if (!text->is_string())
    return wrong_type("text", "a string");
  auto version = text_document_version(params);
  // The text can be a whole document, so it is moved out of `params`, which this function owns.
  // `uri` is a separate string and does not depend on it.
  return DidOpenParams{std::move(uri).value(),
                       std::move(params["textDocument"]["text"].get_ref<std::string&>()), version};
}

lsp::Decoded<DidChangeParams> decode_did_change(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  const json* changes = member(params, "contentChanges");
  if (!changes)
    return missing("contentChanges");
  if (!changes->is_array())
    return wrong_type("contentChanges", "an array");
  // The new text starts unset and stays so for an empty contentChanges array, which is accepted:
  // the caller must tell "no text" from an empty text.
  DidChangeParams out{std::move(uri).value(), std::nullopt, text_document_version(params)};
  // Every entry is checked, even those whose text is dropped, so one bad entry refuses the
  // notification. An entry that is no object is reported as missing its text.
  for (const auto& change : *changes) {
    const json* text = member(change, "text");
    if (!text)
      return missing("text");
    if (!text->is_string())
      return wrong_type("text", "a string");
  }
  // Only the last change counts: with full synchronisation it holds the whole new text.
  if (!changes->empty())
    out.last_text = std::move(params["contentChanges"].back()["text"].get_ref<std::string&>());
  return out;
}

lsp::Decoded<DidCloseParams> decode_did_close(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  return DidCloseParams{std::move(uri).value()};
}

lsp::Decoded<DidChangeConfigurationParams> decode_did_change_configuration(json params) {
  if (!params.is_object())
    return wrong_type("params", "an object");
  // Only the presence of the key is required; its value, null included, is handed on unexamined.
  auto it = params.find("settings");
  if (it == params.end())
    return missing("settings");
  return DidChangeConfigurationParams{std::move(*it)};
}

lsp::Decoded<DidChangeWatchedFilesParams> decode_did_change_watched_files(json params) {
  const json* changes = member(params, "changes");
  if (!changes)
    return missing("changes");
  if (!changes->is_array())
    return wrong_type("changes", "an array");
  DidChangeWatchedFilesParams out;
  // One bad entry refuses the whole notification, so no partial list is returned. Order and
  // duplicates are kept.
  for (const auto& change : *changes) {
    const json* uri = member(change, "uri");
    if (!uri)
      return missing("uri");
    auto normalized = normalize_uri(*uri);
    if (!normalized)
      return normalized.error();
    const json* type = member(change, "type");
    if (!type)
      return missing("type");
    // The kind of change is checked for its type but not kept: the result carries only the URIs.
    if (!type->is_number_integer())
      return wrong_type("type", "an integer");
    out.uris.push_back(std::move(normalized).value());
  }
  return out;
}

lsp::Decoded<DocumentParams> decode_document(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  return DocumentParams{std::move(uri).value()};
}

lsp::Decoded<ReferencesParams> decode_references(json params) {
  auto at = document_position(params);
  if (!at)
    return at.error();
  const json* context = member(params, "context");
  if (!context)
    return missing("context");
  const json* include = member(*context, "includeDeclaration");
  if (!include)
    return missing("includeDeclaration");
  if (!include->is_boolean())
    return wrong_type("includeDeclaration", "a boolean");
  // Moving the URI out of `at` leaves its position intact, so both can be read in the same
  // expression.
  return ReferencesParams{std::move(at->uri), at->position, include->get<bool>()};
}

lsp::Decoded<RenameParams> decode_rename(json params) {
  auto at = document_position(params);
  if (!at)
    return at.error();
  const json* new_name = member(params, "newName");
  if (!new_name)
    return missing("newName");
  // Only the type is checked here: an empty name passes, and whether a name can be used is left to
  // the rename itself.
  if (!new_name->is_string())
    return wrong_type("newName", "a string");
  return RenameParams{std::move(at->uri), at->position, new_name->get<std::string>()};
}

lsp::Decoded<SelectionRangeParams> decode_selection_range(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  const json* positions = member(params, "positions");
  if (!positions)
    return lsp::DecodeError{"missing field `positions`"};
  if (!positions->is_array())
    return lsp::DecodeError{"invalid type for `positions`, expected a sequence"};
  // Each position costs a chain in the answer: past the limit the request is refused before any
  // of them is read.
  if (positions->size() > limits::max_selection_positions)
    return lsp::DecodeError{"too many `positions`: " + std::to_string(positions->size()) +
                            ", at most " + std::to_string(limits::max_selection_positions)};
  SelectionRangeParams out{std::move(*uri), {}};
  out.positions.reserve(positions->size());
  // Positions keep their order, as the protocol matches answers to them by index; one unreadable
  // position therefore refuses the request instead of being skipped.
  for (const json& position : *positions) {
    auto read = lsp_types::position_from_json(position);
    if (!read)
      return lsp::DecodeError{"invalid type for `positions`, expected a list of positions"};
    out.positions.push_back(*read);
  }
  return out;
}

lsp::Decoded<ColorPresentationParams> decode_color_presentation(json params) {
  const json* color = member(params, "color");
  if (!color)
    return missing("color");
  float components[4] = {};
  // This order must match the components of the result, which is filled by index at the end.
  const char* names[4] = {"red", "green", "blue", "alpha"};
  for (int k = 0; k < 4; ++k) {
    const json* value = member(*color, names[k]);
    if (!value)
      return missing(names[k]);
    // Integers pass as well, so 1 is read as 1.0. Values are not clamped to 0..1: 1.5 stays 1.5.
    if (!value->is_number())
      return lsp::DecodeError{std::string("invalid type for `") + names[k] +
                              "`, expected a number"};
    components[k] = to_float(value->get<double>());
  }
  return ColorPresentationParams{{components[0], components[1], components[2], components[3]}};
}

lsp::Decoded<CodeActionParams> decode_code_action(json params) {
  if (!params.is_object())
    return yaml_parser::unexpected(lsp::DecodeError{"params must be an object"});
  auto uri = text_document_uri(params);
  if (!uri)
    return yaml_parser::unexpected(uri.error());
  auto range = params.find("range");
  // A missing range and an unreadable one both end as nullopt and share one error text.
  auto parsed = range == params.end() ? std::nullopt : lsp_types::range_from_json(*range);
  if (!parsed)
    return yaml_parser::unexpected(lsp::DecodeError{"missing or invalid `range`"});
  return CodeActionParams{std::move(*uri), *parsed};
}

lsp::Decoded<FormattingParams> decode_formatting(json params) { return uri_and_tab_size(params); }

lsp::Decoded<RangeFormattingParams> decode_range_formatting(json params) {
  // The shared reader reports a bad URI or tab size before the range is looked at.
  auto base = uri_and_tab_size(params);
  if (!base)
    return base.error();
  const json* range = member(params, "range");
  if (range == nullptr)
    return missing("range");
  const auto parsed = lsp_types::range_from_json(*range);
  if (!parsed)
    return wrong_type("range", "a range");
  return RangeFormattingParams{std::move(base->uri), base->tab_size, *parsed};
}

lsp::Decoded<OnTypeFormattingParams> decode_on_type_formatting(json params) {
  if (!params.is_object())
    return yaml_parser::unexpected(lsp::DecodeError{"params must be an object"});
  auto at = document_position(params);
  if (!at)
    return yaml_parser::unexpected(at.error());
  auto ch = params.find("ch");
  if (ch == params.end() || !ch->is_string())
    return yaml_parser::unexpected(lsp::DecodeError{"missing or invalid `ch`"});
  // The tab size starts at 0, which stands for unset, so a client sending 0 gets the same result
  // as one sending none.
  OnTypeFormattingParams out{std::move(at->uri), at->position.line, at->position.character,
                             ch->get<std::string>(), 0};
  // Only the tab size of the options is read; anything but a non-negative integer counts as
  // unset (the indentation unit then defaults).
  if (auto options = params.find("options"); options != params.end() && options->is_object())
    if (auto tab = options->find("tabSize"); tab != options->end() && tab->is_number_unsigned())
      out.tab_size = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(tab->get<std::uint64_t>(), UINT32_MAX));
  return out;
}

} // namespace server
