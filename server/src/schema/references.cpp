#include "schema/references.hpp"

#include "json/pointer.hpp"
#include "schema/compilation.hpp"
#include "schema/limits.hpp"

#include <nlohmann/json.hpp>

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
  const std::string_view fragment = reference.substr(1);
  const json::Value& root = *site.root;
  const json::Value* target = nullptr;
  if (fragment.empty()) {
    target = &root;
  } else if (fragment.front() == '/') {
    target = json::find_pointer(root, fragment);
  } else {
    target = find_anchor(fragment, root);
  }
  if (target == nullptr) {
    return nullptr;
  }
  return compile_target(*target, root, std::nullopt, site.depth + 1);
}

} // namespace detail

} // namespace schema
