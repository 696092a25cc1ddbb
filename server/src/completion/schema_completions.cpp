#include "completion/schema_completions.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "completion/cursor_location.hpp"
#include "completion/formatting.hpp"
#include "completion/limits.hpp"
#include "completion/written_form.hpp"
#include "schema/type_text.hpp"

namespace completion::schema_completions {

using schema::JsonSchema;

namespace {

// The three combinator lists in the order every walk takes them.
std::array<const schema::SchemaList*, 3> branch_lists(const JsonSchema& s) {
  return {s.all_of ? &*s.all_of : nullptr, s.any_of ? &*s.any_of : nullptr,
          s.one_of ? &*s.one_of : nullptr};
}

/// Calls `visit` with each branch of the record (allOf, anyOf, oneOf in order), at most
/// `limits::max_branch_tries` of them, until it answers true.
template <class Visit> void for_each_branch(const JsonSchema& schema, Visit&& visit) {
  std::size_t tries = 0;
  for (const auto* list : branch_lists(schema)) {
    if (list == nullptr)
      continue;
    for (const auto& branch : *list) {
      if (branch == nullptr)
        continue;
      if (tries++ == limits::max_branch_tries || visit(*branch))
        return;
    }
  }
}

// `depth` counts the branches entered: a reference is one shared record, so a schema such as
// {"allOf": [{"$ref": "#"}]} would otherwise enter itself until the visit budget ran out, one
// stack frame a visit.
const JsonSchema* resolve(const JsonSchema& schema, std::span<const std::string_view> path,
                          std::size_t& visits, std::size_t depth) {
  if (depth >= limits::max_branch_depth)
    return nullptr;
  const JsonSchema* current = &schema;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (++visits > limits::max_schema_visits)
      return nullptr;
    const auto segment = path[i];
    if (segment == kItemSegment) {
      current = current->items.get();
      if (current == nullptr)
        return nullptr;
      continue;
    }
    if (current->properties && !current->properties->empty()) {
      auto it = current->properties->find(std::string(segment));
      if (it != current->properties->end() && it->second != nullptr) {
        current = it->second.get();
        continue;
      }
    }
    const JsonSchema* found = nullptr;
    for_each_branch(*current, [&](const JsonSchema& branch) {
      found = resolve(branch, path.subspan(i), visits, depth + 1);
      return found != nullptr;
    });
    return found;
  }
  return current;
}

bool has_properties(const JsonSchema& schema, std::unordered_set<const JsonSchema*>& seen) {
  if (schema.properties && !schema.properties->empty())
    return true;
  // A record shared by several branches answers the same everywhere: look at it once.
  if (!seen.insert(&schema).second)
    return false;
  for (const auto* list : branch_lists(schema))
    if (list != nullptr)
      for (const auto& branch : *list)
        if (branch != nullptr && has_properties(*branch, seen))
          return true;
  return false;
}

void collect_keys(const JsonSchema& schema, KeySet& names, std::size_t depth,
                  std::unordered_map<const JsonSchema*, std::size_t>& shallowest) {
  if (depth >= limits::max_branch_depth)
    return;
  // A record already walked at this depth or above added everything it can add from here.
  auto [it, fresh] = shallowest.try_emplace(&schema, depth);
  if (!fresh) {
    if (it->second <= depth)
      return;
    it->second = depth;
  }
  if (schema.properties)
    for (const auto& [name, sub] : *schema.properties)
      names.insert(name);
  for (const auto* list : branch_lists(schema))
    if (list != nullptr)
      for (const auto& branch : *list)
        if (branch != nullptr)
          collect_keys(*branch, names, depth + 1, shallowest);
}

CompletionItem property_item(const std::string& name, const JsonSchema* sub) {
  CompletionItem item = make_item(written_form::scalar(name, true), CompletionItemKind::Field);
  if (sub == nullptr)
    return item;
  item.detail = type_text(*sub);
  if (sub->description)
    item.documentation = formatting::truncate_description(*sub->description);
  if (sub->deprecated.value_or(false)) {
    item.deprecated = true;
    item.sort_text = "~" + item.label;
  }
  return item;
}

void collect_properties(const JsonSchema& schema, const KeySet& excluded, CompletionItems& items,
                        std::size_t depth, std::size_t& visits) {
  if (depth >= limits::max_branch_depth || ++visits > limits::max_schema_visits)
    return;
  if (schema.properties) {
    for (const auto& [name, sub] : *schema.properties) {
      if (excluded.contains(name))
        continue;
      if (items.size() >= limits::max_items)
        return;
      items.push_back(property_item(name, sub.get()));
    }
  }
  for_each_branch(schema, [&](const JsonSchema& branch) {
    collect_properties(branch, excluded, items, depth + 1, visits);
    return false;
  });
}

// `written` is the value as it is written into the text; the label shows it cut to the enum-label
// length, and then the item inserts the whole text.
void add_value(std::string written, const std::optional<std::string>& detail,
               CompletionItems& items, std::unordered_set<std::string>& labels) {
  auto label = formatting::truncate_enum_label(written);
  if (!labels.insert(label).second)
    return;
  CompletionItem item = make_item(std::move(label), CompletionItemKind::Value);
  if (item.label != written)
    item.insert_text = std::move(written);
  item.detail = detail;
  items.push_back(std::move(item));
}

// The values one record offers, then those of its branches (allOf, anyOf, oneOf in order, 20
// per level, 20 levels), each label once. A record met again adds nothing new: it is skipped.
void collect_values(const JsonSchema& schema, CompletionItems& items,
                    std::unordered_set<std::string>& labels,
                    std::unordered_set<const JsonSchema*>& seen, std::size_t depth,
                    std::size_t& visits) {
  if (depth >= limits::max_branch_depth || ++visits > limits::max_schema_visits ||
      items.size() >= limits::max_items || !seen.insert(&schema).second)
    return;
  const bool fixed = (schema.enum_values && schema.enum_values->is_array()) || schema.const_value;
  const auto detail = fixed ? type_text(schema) : std::nullopt;
  if (schema.enum_values && schema.enum_values->is_array()) {
    for (const auto& value : *schema.enum_values)
      if (auto written = formatting::json_value_to_yaml_label(value))
        add_value(std::move(*written), detail, items, labels);
  }
  if (schema.const_value) {
    if (auto written = formatting::json_value_to_yaml_label(*schema.const_value))
      add_value(std::move(*written), detail, items, labels);
  }
  const auto* single = schema.schema_type
                           ? std::get_if<schema::SchemaType::Single>(&schema.schema_type->value)
                           : nullptr;
  if (!fixed && single != nullptr && single->name == "boolean") {
    add_value("true", std::nullopt, items, labels);
    add_value("false", std::nullopt, items, labels);
  }
  for_each_branch(schema, [&](const JsonSchema& branch) {
    collect_values(branch, items, labels, seen, depth + 1, visits);
    return false;
  });
}

} // namespace

const JsonSchema* resolve_schema_path(const JsonSchema& schema,
                                      std::span<const std::string_view> path) {
  std::size_t visits = 0;
  return resolve(schema, path, visits, 0);
}

bool schema_has_properties(const JsonSchema& schema) {
  std::unordered_set<const JsonSchema*> seen;
  return has_properties(schema, seen);
}

void collect_schema_properties_keys_inner(const JsonSchema& schema, KeySet& names,
                                          std::size_t depth) {
  std::unordered_map<const JsonSchema*, std::size_t> shallowest;
  collect_keys(schema, names, depth, shallowest);
}

void collect_schema_properties(const JsonSchema& schema, const KeySet& excluded,
                               CompletionItems& items, std::size_t depth) {
  std::size_t visits = 0;
  collect_properties(schema, excluded, items, depth, visits);
}

CompletionItems schema_key_completions(const JsonSchema& schema, const KeySet& excluded) {
  CompletionItems items;
  collect_schema_properties(schema, excluded, items, 0);
  if (!schema.required)
    return items;
  // Each missing name once: a name listed twice would insert a duplicate key.
  KeySet names;
  for (const auto& name : *schema.required)
    if (!excluded.contains(name))
      names.insert(name);
  if (names.keys().size() < 2)
    return items;
  std::string text;
  std::size_t number = 0;
  for (const auto name : names.keys()) {
    if (number != 0)
      text += '\n';
    std::optional<std::string_view> placeholder;
    if (schema.properties) {
      auto it = schema.properties->find(std::string(name));
      if (it != schema.properties->end() && it->second != nullptr)
        placeholder = snippet_default(*it->second);
    }
    text += formatting::escape_snippet(written_form::scalar(name, true));
    text += ": ${";
    text += std::to_string(++number);
    text += ':';
    text += formatting::escape_snippet(placeholder.value_or(""));
    text += '}';
  }
  CompletionItem snippet = make_item("(all required)", CompletionItemKind::Snippet);
  snippet.detail = std::to_string(number) + " required properties";
  snippet.sort_text.emplace(1, '!');
  snippet.insert_text = std::move(text);
  snippet.insert_text_format = InsertTextFormat::Snippet;
  items.push_back(std::move(snippet));
  return items;
}

CompletionItems schema_value_completions(const JsonSchema& schema) {
  CompletionItems items;
  std::unordered_set<std::string> labels;
  std::unordered_set<const JsonSchema*> seen;
  std::size_t visits = 0;
  collect_values(schema, items, labels, seen, 0, visits);
  return items;
}

std::optional<std::string_view> snippet_default(const JsonSchema& schema) {
  if (!schema.schema_type)
    return std::nullopt;
  const auto* single = std::get_if<schema::SchemaType::Single>(&schema.schema_type->value);
  if (single == nullptr)
    return std::nullopt;
  const auto& name = single->name;
  if (name == "array")
    return "[]";
  if (name == "boolean")
    return "false";
  if (name == "string")
    return "\"\"";
  if (name == "number" || name == "integer")
    return "0";
  if (name == "object")
    return "{}";
  return std::nullopt;
}

std::optional<std::string> type_text(const JsonSchema& schema) {
  if (!schema.schema_type)
    return std::nullopt;
  return schema::type_text(*schema.schema_type);
}

} // namespace completion::schema_completions
