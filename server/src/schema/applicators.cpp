/*
 * Turns the structural keywords of one JSON Schema object into fields of a `JsonSchema` record.
 * Each reader looks its keywords up in the object, hands the sub-schemas to the shared
 * `Compilation` at a site one step deeper than its own, and keeps what comes back.
 * `parse_schema_array`, `parse_definitions` and `parse_additional_properties` hold the container
 * readings that the keyword readers share. A null from `compile_value` means there is nothing to
 * keep, and a container left empty becomes absent, so a list or map that is present has at least
 * one entry.
 */
#include "schema/applicators.hpp"
#include "json/value.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace schema {

namespace {

using detail::Compilation;
using detail::Site;

// A missing keyword and a value that compiles to nothing both end as null, so the record cannot
// tell them apart.
SchemaPtr compile_child(const json::Value* value, const Site& site, Compilation& compilation) {
  return value != nullptr ? compilation.compile_value(*value, site.deeper()) : nullptr;
}

// A missing member leaves `out` as it was, while a present one overwrites it with whatever
// `as_count` returns.
void read_count(const json::Value& object, std::string_view key,
                std::optional<std::uint64_t>& out) {
  if (const json::Value* v = json::find_member(object, key)) {
    out = json::as_count(*v);
  }
}

// Entries that are not strings are skipped, so ["a", 1, "b"] gives "a" and "b". The type test has
// to come first because `get<std::string>` throws on another type.
std::vector<std::string> string_items(const json::Value& array) {
  std::vector<std::string> names;
  for (const json::Value& item : array) {
    if (item.is_string()) {
      names.push_back(item.get<std::string>());
    }
  }
  return names;
}

} // namespace

void parse_object_fields(const json::Value& members, const Site& site, Compilation& compilation,
                         JsonSchema& record) {
  record.properties =
      parse_definitions(json::find_member(members, "properties"), site, compilation);
  read_count(members, "minProperties", record.min_properties);
  read_count(members, "maxProperties", record.max_properties);
  const json::Value* patterns = json::find_member(members, "patternProperties");
  if (patterns != nullptr && patterns->is_object()) {
    std::vector<std::pair<std::string, SchemaPtr>> list;
    // Object members come in key byte order, which is the order the list keeps.
    for (const auto& [pattern, value] : patterns->items()) {
      if (SchemaPtr compiled = compilation.compile_value(value, site.deeper())) {
        list.emplace_back(pattern, std::move(compiled));
      }
    }
    if (!list.empty()) {
      record.pattern_properties = std::move(list);
    }
  }
}

void parse_array_fields(const json::Value& members, const Site& site, Compilation& compilation,
                        JsonSchema& record) {
  const json::Value* prefix = json::find_member(members, "prefixItems");
  record.prefix_items = parse_schema_array(prefix, site, compilation);
  const json::Value* items = json::find_member(members, "items");
  if (items != nullptr) {
    // Tests the compiled list, not the presence of the keyword: with "prefixItems": [] and
    // "items": [A], the call above gave nothing, so A becomes the prefix list.
    if (items->is_array() && !record.prefix_items) {
      record.prefix_items = parse_schema_array(items, site, compilation);
    } else {
      // An array beside a "prefixItems" list compiles to nothing here, as any array does.
      record.items = compile_child(items, site, compilation);
    }
  }
  // Looks at the raw `prefix` pointer, unlike the test above, so even an empty "prefixItems" keeps
  // "additionalItems" from being read. With "items": [A, B], no "prefixItems" and
  // "additionalItems": false, the record gets A and B as prefix list and `Denied` in
  // `additional_items`.
  if (items != nullptr && items->is_array() && prefix == nullptr) {
    record.additional_items = parse_additional_properties(
        json::find_member(members, "additionalItems"), site, compilation);
  }
  record.contains = compile_child(json::find_member(members, "contains"), site, compilation);
  read_count(members, "minItems", record.min_items);
  read_count(members, "maxItems", record.max_items);
  read_count(members, "minContains", record.min_contains);
  read_count(members, "maxContains", record.max_contains);
  // A value that is not a boolean leaves `unique_items` untouched; without the type test
  // `get<bool>` would throw on it.
  if (const json::Value* unique = json::find_member(members, "uniqueItems");
      unique != nullptr && unique->is_boolean()) {
    record.unique_items = unique->get<bool>();
  }
}

std::optional<AdditionalProperties>
parse_additional_properties(const json::Value* value, const Site& site, Compilation& compilation) {
  if (value == nullptr) {
    return std::nullopt;
  }
  // `false` is caught before `compile_value` sees it, so it becomes `Denied` and not a compiled
  // schema. `true` fails this test and is compiled like an object.
  if (value->is_boolean() && !value->get<bool>()) {
    return AdditionalProperties{AdditionalProperties::Denied{}};
  }
  if (SchemaPtr compiled = compilation.compile_value(*value, site.deeper())) {
    return AdditionalProperties{AdditionalProperties::Schema{std::move(compiled)}};
  }
  return std::nullopt;
}

// Three keywords fill two separate maps, and an entry is replaced only within its own map. With
// "dependencies": {"a": ["b"]} and "dependentRequired": {"a": ["c"]}, the names map ends with "c"
// alone under "a". If "dependencies" holds a schema for "a" instead, both maps keep an entry for
// it. The blocks must run in this order for the later keywords to win.
std::pair<std::optional<NamesMap>, std::optional<SchemaMap>>
parse_dependencies(const json::Value& members, const Site& site, Compilation& compilation) {
  NamesMap names;
  SchemaMap schemas;
  if (const json::Value* deps = json::find_member(members, "dependencies");
      deps && deps->is_object()) {
    for (const auto& [name, value] : deps->items()) {
      if (value.is_array()) {
        // An empty array still makes an entry: {"a": []} gives a names map that holds "a" with an
        // empty list, and that map counts as present.
        names.insert_or_assign(name, string_items(value));
      } else if (SchemaPtr compiled = compilation.compile_value(value, site.deeper())) {
        schemas.insert_or_assign(name, std::move(compiled));
      }
    }
  }
  if (const json::Value* req = json::find_member(members, "dependentRequired");
      req && req->is_object()) {
    for (const auto& [name, value] : req->items()) {
      if (value.is_array()) {
        names.insert_or_assign(name, string_items(value));
      }
    }
  }
  if (const json::Value* deps = json::find_member(members, "dependentSchemas");
      deps && deps->is_object()) {
    for (const auto& [name, value] : deps->items()) {
      // The map is written only on success, so a value that compiles to nothing leaves an entry
      // from "dependencies" in place.
      if (SchemaPtr compiled = compilation.compile_value(value, site.deeper())) {
        schemas.insert_or_assign(name, std::move(compiled));
      }
    }
  }
  std::pair<std::optional<NamesMap>, std::optional<SchemaMap>> result;
  if (!names.empty()) {
    result.first = std::move(names);
  }
  if (!schemas.empty()) {
    result.second = std::move(schemas);
  }
  return result;
}

void parse_combinator_fields(const json::Value& members, const Site& site, Compilation& compilation,
                             JsonSchema& record) {
  record.all_of = parse_schema_array(json::find_member(members, "allOf"), site, compilation);
  record.any_of = parse_schema_array(json::find_member(members, "anyOf"), site, compilation);
  record.one_of = parse_schema_array(json::find_member(members, "oneOf"), site, compilation);
  record.not_schema = compile_child(json::find_member(members, "not"), site, compilation);
  record.if_schema = compile_child(json::find_member(members, "if"), site, compilation);
  record.then_schema = compile_child(json::find_member(members, "then"), site, compilation);
  record.else_schema = compile_child(json::find_member(members, "else"), site, compilation);
}

void parse_extension_fields(const json::Value& members, const Site& site, Compilation& compilation,
                            JsonSchema& record) {
  // `false` becomes `Denied` here, whereas "unevaluatedItems" below goes through `compile_child`,
  // which compiles `false` like any other value.
  record.unevaluated_properties = parse_additional_properties(
      json::find_member(members, "unevaluatedProperties"), site, compilation);
  record.unevaluated_items =
      compile_child(json::find_member(members, "unevaluatedItems"), site, compilation);
  std::optional<SchemaMap> definitions =
      parse_definitions(json::find_member(members, "definitions"), site, compilation);
  std::optional<SchemaMap> defs =
      parse_definitions(json::find_member(members, "$defs"), site, compilation);
  // Both maps are fully compiled before the merge, so a name found in both is compiled twice and
  // keeps the "$defs" result. {"a": X} in "definitions" with {"a": Y, "b": Z} in "$defs" gives Y
  // under "a" and Z under "b". With "definitions" alone, neither branch runs and its map is stored
  // as it is.
  if (definitions && defs) {
    for (auto& [name, compiled] : *defs) {
      definitions->insert_or_assign(name, std::move(compiled));
    }
  } else if (defs) {
    definitions = std::move(defs);
  }
  record.definitions = std::move(definitions);
}

std::optional<SchemaList> parse_schema_array(const json::Value* value, const Site& site,
                                             Compilation& compilation) {
  // The null test must come first, since callers pass the result of `find_member` straight in.
  if (value == nullptr || !value->is_array()) {
    return std::nullopt;
  }
  SchemaList list;
  for (const json::Value& item : *value) {
    if (SchemaPtr compiled = compilation.compile_value(item, site.deeper())) {
      list.push_back(std::move(compiled));
    }
  }
  if (list.empty()) {
    return std::nullopt;
  }
  return list;
}

std::optional<SchemaMap> parse_definitions(const json::Value* value, const Site& site,
                                           Compilation& compilation) {
  if (value == nullptr || !value->is_object()) {
    return std::nullopt;
  }
  SchemaMap map;
  // The member count is an upper bound, as members that compile to nothing are not inserted.
  map.reserve(value->size());
  for (const auto& [name, item] : value->items()) {
    if (SchemaPtr compiled = compilation.compile_value(item, site.deeper())) {
      map.insert_or_assign(name, std::move(compiled));
    }
  }
  if (map.empty()) {
    return std::nullopt;
  }
  return map;
}

} // namespace schema
