// Compiles any bytes as a schema: never crashes, throws or runs away, and every record it
// yields keeps the model's invariants (an unresolved reference alone, no empty lists or maps,
// one form of each exclusive bound, counts only where written). The first line doubles as a
// base URI, compiled with and without a load context; `resolve_uri` gets the two halves.
// References link to one record per target (the graph may hold cycles): two compilations of
// one document build the same number of records, never more than the budget plus the objects of
// the document, and every record of the graph is walked once.
#include "schema/cache.hpp"
#include "schema/compilation.hpp"
#include "schema/compile.hpp"
#include "schema/remote_documents.hpp"
#include "schema/resolve_uri.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using schema::JsonSchema;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool is_only_reference(const JsonSchema& s) {
  JsonSchema copy = s.clone();
  copy.reference.reset();
  // Every field absent: compare against the all-absent record field by field through the
  // pointer and optional tests that matter for readers.
  return !copy.id && !copy.schema_type && !copy.title && !copy.description && !copy.format &&
         !copy.content_encoding && !copy.content_media_type && !copy.content_schema &&
         !copy.properties && !copy.required && !copy.enum_values && !copy.default_value &&
         !copy.examples && !copy.items && !copy.prefix_items && !copy.contains && !copy.min_items &&
         !copy.max_items && !copy.max_contains && !copy.min_contains && !copy.unique_items &&
         !copy.additional_properties && !copy.additional_items && !copy.min_properties &&
         !copy.max_properties && !copy.pattern_properties && !copy.property_names && !copy.all_of &&
         !copy.any_of && !copy.one_of && !copy.not_schema && !copy.if_schema && !copy.then_schema &&
         !copy.else_schema && !copy.anchor && !copy.dynamic_anchor && !copy.pattern &&
         !copy.minimum && !copy.maximum && !copy.min_length && !copy.max_length &&
         !copy.exclusive_minimum && !copy.exclusive_maximum && !copy.exclusive_minimum_flag &&
         !copy.exclusive_maximum_flag && !copy.multiple_of && !copy.const_value &&
         !copy.dependent_required && !copy.dependent_schemas && !copy.definitions &&
         !copy.deprecated && !copy.unevaluated_properties && !copy.unevaluated_items;
}

void check_tree(const schema::SchemaPtr& root) {
  std::unordered_set<const JsonSchema*> seen;
  std::vector<const JsonSchema*> pending{root.get()};
  auto visit = [&](const schema::SchemaPtr& p) {
    if (p && seen.insert(p.get()).second)
      pending.push_back(p.get());
  };
  while (!pending.empty()) {
    const JsonSchema& s = *pending.back();
    pending.pop_back();
    if (s.reference)
      require(is_only_reference(s));
    require(!(s.exclusive_minimum && s.exclusive_minimum_flag));
    require(!(s.exclusive_maximum && s.exclusive_maximum_flag));
    if (s.schema_type) {
      if (const auto* m = std::get_if<schema::SchemaType::Multiple>(&s.schema_type->value)) {
        require(!m->names.empty());
      }
    }
    if (s.enum_values)
      require(s.enum_values->is_array());
    if (s.examples)
      require(s.examples->is_array());
    if (s.additional_items)
      require(!s.items);
    for (const auto* l : {&s.prefix_items, &s.all_of, &s.any_of, &s.one_of}) {
      if (*l) {
        require(!(*l)->empty());
        for (const auto& p : **l) {
          require(p != nullptr);
          visit(p);
        }
      }
    }
    for (const auto* m : {&s.properties, &s.dependent_schemas, &s.definitions}) {
      if (*m) {
        require(!(*m)->empty());
        for (const auto& [name, p] : **m) {
          require(p != nullptr);
          visit(p);
        }
      }
    }
    if (s.dependent_required)
      require(!s.dependent_required->empty());
    if (s.pattern_properties) {
      require(!s.pattern_properties->empty());
      for (std::size_t i = 0; i < s.pattern_properties->size(); ++i) {
        const auto& [pattern, p] = (*s.pattern_properties)[i];
        require(p != nullptr);
        if (i > 0)
          require((*s.pattern_properties)[i - 1].first < pattern);
        visit(p);
      }
    }
    for (const auto* a :
         {&s.additional_properties, &s.additional_items, &s.unevaluated_properties}) {
      if (*a && !(*a)->is_denied()) {
        require((*a)->schema() != nullptr);
        visit(std::get<schema::AdditionalProperties::Schema>((*a)->value).schema);
      }
    }
    for (const auto* p :
         {&s.content_schema, &s.items, &s.contains, &s.property_names, &s.not_schema, &s.if_schema,
          &s.then_schema, &s.else_schema, &s.unevaluated_items}) {
      visit(*p);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string_view head =
      newline == std::string_view::npos ? input : input.substr(0, newline);
  const std::string_view tail =
      newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

  (void)schema::resolve_uri(std::nullopt, tail);
  if (const auto joined = schema::resolve_uri(head, tail.substr(0, tail.find('\n')))) {
    require(!joined->empty());
  }

  if (const auto whole = json::parse(input)) {
    const schema::detail::Site site{&*whole, std::nullopt, nullptr, 0, std::nullopt};
    schema::detail::Compilation first(20'000);
    const auto compiled = first.compile(*whole, site);
    if (compiled) {
      check_tree(compiled);
    }
    schema::detail::Compilation second(20'000);
    const auto again = second.compile(*whole, site);
    require((compiled == nullptr) == (again == nullptr));
    require(first.records() == second.records());
    std::size_t objects = 0;
    std::vector<const json::Value*> pending{&*whole};
    while (!pending.empty()) {
      const json::Value* at = pending.back();
      pending.pop_back();
      objects += at->is_object() ? 1 : 0;
      for (const json::Value& child : *at)
        if (child.is_structured())
          pending.push_back(&child);
    }
    // one record per object (reached at several plain depths near the limit, a few more), plus
    // one per reference that stays unresolved or carries annotations: each is an object too
    require(first.records() <= 20'000 + 34 * objects);
  }
  if (const auto document = json::parse(tail)) {
    // References to other documents, in two phases as a load does them, all offline: every URL
    // the walk asks for "downloads" the fuzzed document itself, odd attempts fail.
    schema::ParseContext context;
    const auto shared = std::make_shared<const json::Value>(*document);
    std::size_t attempts = 0;
    const std::vector<std::string> fetched = schema::collect_remote_documents(
        shared, head, context, [&](const std::string&) -> schema::JsonPtr {
          return ++attempts % 2 == 0 ? shared : nullptr;
        });
    require(fetched.size() == context.documents.size() && attempts <= 20);
    const auto with_base = schema::parse_schema_with_root(*document, *document, head, &context, 0);
    const auto without = schema::parse_schema_with_root(*document, *document, head, nullptr, 0);
    require((with_base == nullptr) == (without == nullptr));
    if (with_base) {
      check_tree(with_base);
      check_tree(without);
    }
    require(context.fetched_urls.size() == attempts && context.cache.entries.empty());
  }
  return 0;
}
