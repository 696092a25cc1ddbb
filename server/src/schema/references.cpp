#include "schema/references.hpp"

#include "schema/compilation.hpp"
#include "schema/limits.hpp"
#include "json/pointer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace schema {

namespace {

bool declares_anchor(const json::Value& object, std::string_view name) {
  for (const char* key : {"$anchor", "$dynamicAnchor"}) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string() && it->get_ref<const std::string&>() == name) {
      return true;
    }
  }
  return false;
}

} // namespace

const json::Value* find_anchor_in_value(std::string_view name, const json::Value& value) {
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* node = pending.back();
    pending.pop_back();
    if (node->is_object()) {
      if (declares_anchor(*node, name)) {
        return node;
      }
      // Pushed in reverse so that the smallest key is searched first.
      for (auto it = node->crbegin(); it != node->crend(); ++it) {
        if (it->is_structured()) {
          pending.push_back(&*it);
        }
      }
    } else if (node->is_array()) {
      for (auto it = node->crbegin(); it != node->crend(); ++it) {
        if (it->is_structured()) {
          pending.push_back(&*it);
        }
      }
    }
  }
  return nullptr;
}

SchemaPtr resolve_ref(std::string_view reference, const json::Value& root,
                      std::optional<std::string_view> base, ParseContext* context,
                      std::uint64_t depth) {
  detail::Compilation compilation;
  return compilation.resolve(reference, detail::Site{&root, base, context, depth});
}

namespace detail {

SchemaPtr Compilation::resolve(std::string_view reference, const Site& site) {
  const bool too_deep = site.depth > limits::max_depth;
  note_call(site.depth, too_deep);
  if (too_deep) {
    return nullptr;
  }
  if (reference.empty() || reference.front() != '#') {
    // Other documents are reached only through a load's downloads, which are not wired into
    // the resolver yet: with or without a context such a reference stays unresolved.
    return nullptr;
  }
  const json::Value* target = locate(reference.substr(1), *site.root);
  if (target == nullptr) {
    return nullptr;
  }
  return compile_target(*target, *site.root, std::nullopt, site.depth + 1);
}

const json::Value* Compilation::locate(std::string_view fragment, const json::Value& document) {
  if (fragment.empty()) {
    return &document;
  }
  if (fragment.front() == '/') {
    return json::find_pointer(document, fragment);
  }
  return find_anchor(fragment, document);
}

SchemaPtr Compilation::resolve_in_document(std::string_view fragment, const JsonPtr& document,
                                           std::string_view base, std::uint64_t depth) {
  if (depth > limits::max_depth || document == nullptr) {
    note_call(depth, depth > limits::max_depth);
    return nullptr;
  }
  const json::Value* target = locate(fragment, *document);
  if (target == nullptr) {
    return nullptr;
  }
  // Kept alive for as long as results keyed by its address may be looked up.
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
    documents_.push_back(document);
  }
  return compile_target(*target, *document, base, depth + 1);
}

} // namespace detail

} // namespace schema
