#include "schema/compilation.hpp"

#include "schema/limits.hpp"
#include "schema/references.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace schema::detail {

namespace {

// Addresses share their low and high bits; multiply and fold so that every bit counts.
std::size_t mix(std::size_t seed, std::size_t value) {
  std::uint64_t x = seed ^ (value * 0x9e3779b97f4a7c15ULL);
  x ^= x >> 29;
  x *= 0xbf58476d1ce4e5b9ULL;
  return static_cast<std::size_t>(x ^ (x >> 32));
}

} // namespace

std::size_t Compilation::KeyHash::operator()(const Key& key) const {
  std::size_t h =
      mix(reinterpret_cast<std::uintptr_t>(key.value), reinterpret_cast<std::uintptr_t>(key.root));
  h = mix(h, key.depth);
  return key.base ? mix(h, std::hash<std::string>{}(*key.base)) : h;
}

Compilation::Key Compilation::key_of(const json::Value& value, const Site& site) {
  return Key{&value, site.root,
             site.base ? std::optional<std::string>(std::string(*site.base)) : std::nullopt,
             any_depth};
}

const Compilation::Kept* Compilation::find_kept(Key& key, std::uint64_t depth) const {
  key.depth = any_depth;
  if (const auto it = kept_.find(key);
      it != kept_.end() && depth + it->second.height <= limits::max_depth) {
    return &it->second;
  }
  key.depth = depth;
  const auto it = kept_.find(key);
  return it != kept_.end() ? &it->second : nullptr;
}

std::size_t Compilation::AnchorKeyHash::operator()(const AnchorKey& key) const {
  return mix(reinterpret_cast<std::uintptr_t>(key.root), std::hash<std::string>{}(key.name));
}

const json::Value* Compilation::find_anchor(std::string_view name, const json::Value& root) {
  // One search per anchor name and document, however often it is referenced.
  AnchorKey key{&root, std::string(name)};
  if (const auto it = anchors_.find(key); it != anchors_.end()) {
    return it->second;
  }
  const json::Value* found = find_anchor_in_value(name, root);
  anchors_.emplace(std::move(key), found);
  return found;
}

std::size_t Compilation::object_count(const json::Value& value) {
  if (const auto it = object_counts_.find(&value); it != object_counts_.end()) {
    return it->second;
  }
  std::size_t count = 0;
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* node = pending.back();
    pending.pop_back();
    count += node->is_object() ? 1 : 0;
    for (const json::Value& child : *node) {
      if (child.is_structured()) {
        pending.push_back(&child);
      }
    }
  }
  object_counts_.emplace(&value, count);
  return count;
}

SchemaPtr Compilation::compile_target(const json::Value& target, const Site& site) {
  const std::uint64_t depth = site.depth;
  if (!target.is_object() || target.empty() || depth > limits::max_depth || [&] {
        Key key = key_of(target, site);
        return find_kept(key, depth) != nullptr;
      }()) {
    return compile(target, site); // builds nothing new
  }
  const std::size_t cost = object_count(target);
  if (records_ + reserved_ + cost > record_budget_) {
    // What this reference would have built depends on the order of work, so nothing that saw
    // it is shared across depths.
    note_call(depth, true);
    budget_refused_ = true;
    return nullptr;
  }
  reserved_ += cost;
  SchemaPtr compiled = compile(target, site);
  reserved_ -= cost;
  return compiled;
}

} // namespace schema::detail
