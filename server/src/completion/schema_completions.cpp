#include "completion/schema_completions.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "completion/cursor_location.hpp"
#include "completion/formatting.hpp"
#include "completion/limits.hpp"
#include "completion/written_form.hpp"
#include "schema/type_text.hpp"
#include "schema_validation/branch_choice.hpp"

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

// Sub-schemas kept for one path; more alternatives than this describe nothing one can offer.
constexpr std::size_t kMaxCandidates = 20;

void add_candidate(SchemaCandidates& out, const JsonSchema* schema) {
  if (out.size() < kMaxCandidates && std::find(out.begin(), out.end(), schema) == out.end())
    out.push_back(schema);
}

struct Resolution {
  std::span<const std::string_view> path;
  PathNodes nodes;
  std::size_t visits = 0;
  SchemaCandidates found;
};

void resolve(const JsonSchema& schema, std::size_t start, Resolution& r, std::size_t depth);

// Segment `i` of the path through the branches of `schema`: allOf first (the first branch that
// resolves answers), else every branch of anyOf (else of oneOf) that resolves and that the
// mapping at this level does not rule out; 20 tries in all.
void resolve_in_branches(const JsonSchema& schema, std::size_t i, Resolution& r,
                         std::size_t depth) {
  const yaml_parser::Node* node = i < r.nodes.size() ? r.nodes[i] : nullptr;
  const auto* mapping = node != nullptr ? node->get<yaml_parser::Node::Mapping>() : nullptr;
  std::size_t tries = 0;
  if (schema.all_of) {
    const std::size_t before = r.found.size();
    for (const auto& branch : *schema.all_of) {
      if (branch == nullptr)
        continue;
      if (tries++ == limits::max_branch_tries)
        return;
      resolve(*branch, i, r, depth + 1);
      if (r.found.size() != before)
        return;
    }
  }
  // The path's own key at this level is being edited: its value says nothing yet.
  const std::string_view own_key = r.path[i];
  auto ruled_out = [&](const JsonSchema& branch) {
    return mapping != nullptr && schema_validation::contradicts(branch, *mapping, own_key);
  };
  // anyOf before oneOf: the first list that resolves answers.
  for (const auto* list : {&schema.any_of, &schema.one_of}) {
    if (!*list)
      continue;
    bool any_left = false;
    for (const auto& branch : **list)
      any_left = any_left || (branch != nullptr && !ruled_out(*branch));
    const std::size_t before = r.found.size();
    for (const auto& branch : **list) {
      if (branch == nullptr || (any_left && ruled_out(*branch)))
        continue;
      if (tries++ == limits::max_branch_tries)
        return;
      resolve(*branch, i, r, depth + 1);
    }
    if (r.found.size() != before)
      return;
  }
}

// `depth` counts the branches entered: a reference is one shared record, so a schema such as
// {"allOf": [{"$ref": "#"}]} would otherwise enter itself until the visit budget ran out, one
// stack frame a visit.
void resolve(const JsonSchema& schema, std::size_t start, Resolution& r, std::size_t depth) {
  if (depth >= limits::max_branch_depth)
    return;
  const JsonSchema* current = &schema;
  for (std::size_t i = start; i < r.path.size(); ++i) {
    if (++r.visits > limits::max_schema_visits)
      return;
    const auto segment = r.path[i];
    if (segment == kItemSegment) {
      current = current->items.get();
      if (current == nullptr)
        return;
      continue;
    }
    if (current->properties && !current->properties->empty()) {
      auto it = current->properties->find(std::string(segment));
      if (it != current->properties->end() && it->second != nullptr) {
        current = it->second.get();
        continue;
      }
    }
    resolve_in_branches(*current, i, r, depth);
    return;
  }
  add_candidate(r.found, current);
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

SchemaCandidates resolve_schema_path(const JsonSchema& schema,
                                     std::span<const std::string_view> path, PathNodes nodes) {
  Resolution r{path, nodes, 0, {}};
  resolve(schema, 0, r, 0);
  return std::move(r.found);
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
  return schema_key_completions(SchemaCandidates{&schema}, excluded);
}

CompletionItems schema_key_completions(const SchemaCandidates& candidates, const KeySet& excluded) {
  CompletionItems items;
  if (candidates.empty())
    return items;
  collect_schema_properties(*candidates.front(), excluded, items, 0);
  if (candidates.size() > 1) {
    // Each label once over the candidates: a name several alternatives describe is one key.
    std::unordered_set<std::string> labels;
    for (const auto& item : items)
      labels.insert(item.label);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
      CompletionItems more;
      collect_schema_properties(*candidates[i], excluded, more, 0);
      for (auto& item : more) {
        if (items.size() >= limits::max_items)
          break;
        if (labels.insert(item.label).second)
          items.push_back(std::move(item));
      }
    }
  }
  const JsonSchema& schema = *candidates.front();
  if (!schema.required)
    return items;
  // Each missing name once: a name listed twice would insert a duplicate key. Only names every
  // candidate requires: the others depend on which alternative the mapping becomes.
  auto required_by_all = [&](const std::string& name) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
      const auto& other = candidates[i]->required;
      if (!other || std::find(other->begin(), other->end(), name) == other->end())
        return false;
    }
    return true;
  };
  KeySet names;
  for (const auto& name : *schema.required)
    if (!excluded.contains(name) && required_by_all(name))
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
  return schema_value_completions(SchemaCandidates{&schema});
}

CompletionItems schema_value_completions(const SchemaCandidates& candidates) {
  CompletionItems items;
  std::unordered_set<std::string> labels;
  std::unordered_set<const JsonSchema*> seen;
  for (const JsonSchema* candidate : candidates) {
    std::size_t visits = 0;
    collect_values(*candidate, items, labels, seen, 0, visits);
  }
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
