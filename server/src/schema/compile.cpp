#include "schema/compile.hpp"
#include "json/value.hpp"

#include "schema/applicators.hpp"
#include "schema/compilation.hpp"
#include "schema/limits.hpp"
#include "schema/resolve_uri.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace schema {

namespace {

void read_text(const json::Value& object, std::string_view key, std::optional<std::string>& out) {
  if (const std::string* text = json::find_string_member(object, key)) {
    out = *text;
  }
}

void read_bool(const json::Value& object, std::string_view key, std::optional<bool>& out) {
  const json::Value* v = json::find_member(object, key);
  if (v != nullptr && v->is_boolean()) {
    out = v->get<bool>();
  }
}

void read_number(const json::Value& object, std::string_view key, std::optional<double>& out) {
  if (const json::Value* v = json::find_member(object, key)) {
    out = json::as_double(*v);
  }
}

void read_count(const json::Value& object, std::string_view key,
                std::optional<std::uint64_t>& out) {
  if (const json::Value* v = json::find_member(object, key)) {
    out = json::as_count(*v);
  }
}

// "exclusiveMinimum" / "exclusiveMaximum": the edition 4 boolean or the later number, never both.
void read_exclusive(const json::Value& object, std::string_view key, std::optional<double>& number,
                    std::optional<bool>& flag) {
  const json::Value* v = json::find_member(object, key);
  if (v == nullptr) {
    return;
  }
  if (v->is_boolean()) {
    flag = v->get<bool>();
  } else {
    number = json::as_double(*v);
  }
}

JsonPtr copy_value(const json::Value& value) { return std::make_shared<const json::Value>(value); }

// true and {} compile to the same all-absent record; one shared instance serves every use.
const SchemaPtr& empty_record() {
  static const SchemaPtr empty = std::make_shared<const JsonSchema>();
  return empty;
}

// false refuses every instance: the record of {"not": {}}, shared like the empty one, so it
// reports with the "not" code wherever it stands (a property, a branch, the root).
const SchemaPtr& refusing_record() {
  static const SchemaPtr refusing = [] {
    auto record = std::make_shared<JsonSchema>();
    record->not_schema = empty_record();
    return SchemaPtr(std::move(record));
  }();
  return refusing;
}

// Whether `object` has a member whose value would be compiled as a sub-schema (definitions
// aside: they constrain nothing by themselves). A false under the keywords that keep false as
// "not allowed" is no sub-schema.
bool holds_subschemas(const json::Value& object) {
  for (const std::string_view keyword :
       {"properties", "patternProperties", "additionalProperties", "items", "prefixItems",
        "additionalItems", "contains", "propertyNames", "dependentSchemas", "allOf", "anyOf",
        "oneOf", "not", "if", "then", "else", "unevaluatedProperties", "unevaluatedItems",
        "contentSchema"}) {
    const json::Value* v = json::find_member(object, keyword);
    if (v != nullptr && !(v->is_boolean() && !v->get<bool>())) {
      return true;
    }
  }
  const json::Value* dependencies = json::find_member(object, "dependencies");
  return dependencies != nullptr && dependencies->is_object() &&
         std::any_of(dependencies->begin(), dependencies->end(),
                     [](const json::Value& v) { return !v.is_array(); });
}

} // namespace

std::optional<SchemaType> parse_type(const json::Value& value) {
  if (value.is_string()) {
    return SchemaType{SchemaType::Single{value.get<std::string>()}};
  }
  if (!value.is_array()) {
    return std::nullopt;
  }
  SchemaType::Multiple multiple;
  for (const json::Value& item : value) {
    if (item.is_string()) {
      multiple.names.push_back(item.get<std::string>());
    }
  }
  if (multiple.names.empty()) {
    return std::nullopt;
  }
  return SchemaType{std::move(multiple)};
}

SchemaPtr parse_schema_with_root(const json::Value& value, const json::Value& root,
                                 std::optional<std::string_view> base, const ParseContext* context,
                                 std::uint64_t depth) {
  detail::Compilation compilation;
  return compilation.compile(value, detail::Site{&root, base, context, depth, base});
}

namespace detail {

SchemaPtr Compilation::compile(const json::Value& value, const Site& site) {
  const SchemaPtr compiled = compile_value(value, site);
  finish();
  return owned(compiled);
}

SchemaPtr Compilation::compile_value(const json::Value& value, const Site& site) {
  const bool too_deep = site.depth > limits::max_depth;
  note_call(site.depth, too_deep);
  if (too_deep) {
    return nullptr;
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? empty_record() : refusing_record();
  }
  if (!value.is_object()) {
    return nullptr;
  }
  if (value.empty()) {
    return empty_record();
  }
  Key key = key_of(value, site);
  if (const Kept* kept = find_kept(key, site.depth)) {
    note_call(site.depth + kept->height, kept->cut);
    return kept->schema;
  }
  const std::uint64_t outer_deepest = deepest_;
  const bool outer_cut = cut_;
  deepest_ = site.depth;
  cut_ = false;
  SchemaPtr compiled;
  // A "$ref" replaces the whole object for validation: its siblings, "$id" included, are not
  // read as keywords, and its base is the one this object received. No dynamic scope is kept:
  // "$dynamicRef" is followed like "$ref" when it leads to a schema, and otherwise the object
  // compiles as if it were not there.
  const std::string* reference = json::find_string_member(value, "$ref");
  if (reference == nullptr) {
    if (const std::string* dynamic = json::find_string_member(value, "$dynamicRef")) {
      const std::optional<Place> place = locate_reference(*dynamic, site);
      if (place && (place->value->is_object() || place->value->is_boolean())) {
        reference = dynamic;
      }
    }
  }
  if (reference != nullptr) {
    compiled = follow(&value, *reference, site);
  } else if (std::optional<JsonSchema> record = compile_object(value, site)) {
    // A target handed out while this value was compiled (a reference to it from below) is this
    // very record when nothing was cut: it is filled here rather than compiled again.
    JsonSchema* into = nullptr;
    if (!cut_) {
      if (const auto it = pending_.find(key); it != pending_.end()) {
        into = it->second;
        pending_.erase(it);
      }
    }
    if (into == nullptr) {
      into = new_record();
    }
    *into = std::move(*record);
    compiled = link(into);
  } else {
    compiled = empty_record();
  }
  key.depth = cut_ ? site.depth : any_depth;
  kept_.try_emplace(std::move(key), Kept{compiled, deepest_ - site.depth, cut_});
  deepest_ = std::max(deepest_, outer_deepest);
  cut_ = cut_ || outer_cut;
  return compiled;
}

std::optional<JsonSchema> Compilation::compile_object(const json::Value& value, const Site& site) {
  // At the depth limit of plain nesting the children no longer compile. Dropping them alone
  // could leave a record stricter than the schema written ("properties" gone,
  // "additionalProperties": false kept), so such a record allows everything instead.
  if (site.depth >= limits::max_depth && holds_subschemas(value)) {
    note_call(site.depth + 1, true);
    return std::nullopt;
  }

  JsonSchema record;
  // A "$id" of any type hides "id".
  const json::Value* id = json::find_member(value, "$id");
  if (id == nullptr) {
    id = json::find_member(value, "id");
  }
  Site children = site;
  if (id != nullptr && id->is_string()) {
    const auto& written = id->get_ref<const std::string&>();
    std::optional<std::string> resolved = resolve_uri(site.base, written);
    record.id = resolved ? std::move(*resolved) : written;
    // `record` is moved out only after every child is compiled, so the view stays valid.
    children.base = std::string_view(*record.id);
  }

  if (const json::Value* type = json::find_member(value, "type")) {
    record.schema_type = parse_type(*type);
  }
  read_text(value, "title", record.title);
  read_text(value, "description", record.description);
  read_text(value, "pattern", record.pattern);
  read_text(value, "$anchor", record.anchor);
  read_text(value, "$dynamicAnchor", record.dynamic_anchor);
  read_bool(value, "deprecated", record.deprecated);
  read_number(value, "minimum", record.minimum);
  read_number(value, "maximum", record.maximum);
  read_count(value, "minLength", record.min_length);
  read_count(value, "maxLength", record.max_length);
  read_exclusive(value, "exclusiveMinimum", record.exclusive_minimum,
                 record.exclusive_minimum_flag);
  read_exclusive(value, "exclusiveMaximum", record.exclusive_maximum,
                 record.exclusive_maximum_flag);
  read_number(value, "multipleOf", record.multiple_of);
  if (const json::Value* v = json::find_member(value, "const")) {
    record.const_value = copy_value(*v);
  }
  if (const json::Value* v = json::find_member(value, "default")) {
    record.default_value = copy_value(*v);
  }
  if (const json::Value* v = json::find_member(value, "examples"); v != nullptr && v->is_array()) {
    record.examples = copy_value(*v);
  }
  if (const json::Value* v = json::find_member(value, "enum"); v != nullptr && v->is_array()) {
    record.enum_values = copy_value(*v);
  }
  read_text(value, "format", record.format);
  read_text(value, "contentEncoding", record.content_encoding);
  read_text(value, "contentMediaType", record.content_media_type);
  if (const json::Value* v = json::find_member(value, "contentSchema")) {
    record.content_schema = compile_value(*v, children.deeper());
  }
  if (const json::Value* v = json::find_member(value, "required"); v != nullptr && v->is_array()) {
    auto& names = record.required.emplace();
    for (const json::Value& item : *v) {
      if (item.is_string()) {
        names.push_back(item.get<std::string>());
      }
    }
  }

  parse_object_fields(value, children, *this, record);
  parse_array_fields(value, children, *this, record);
  record.additional_properties = parse_additional_properties(
      json::find_member(value, "additionalProperties"), children, *this);
  if (const json::Value* v = json::find_member(value, "propertyNames")) {
    record.property_names = compile_value(*v, children.deeper());
  }
  auto [dependent_required, dependent_schemas] = parse_dependencies(value, children, *this);
  record.dependent_required = std::move(dependent_required);
  record.dependent_schemas = std::move(dependent_schemas);
  parse_combinator_fields(value, children, *this, record);
  parse_extension_fields(value, children, *this, record);
  return record;
}

} // namespace detail

} // namespace schema
