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

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

} // namespace

Compilation::Compilation(std::size_t record_budget)
    : arena_(std::make_shared<Arena>()), record_budget_(record_budget) {}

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
  key.depth = any_depth;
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

Site Compilation::Place::site() const {
  return Site{root, view_of(base), context, 0, view_of(document_base)};
}

void Compilation::Annotations::read(const json::Value& object) {
  if (const std::string* text = json::find_string_member(object, "title"); text && !title) {
    title = *text;
  }
  if (const std::string* text = json::find_string_member(object, "description");
      text && !description) {
    description = *text;
  }
  if (const json::Value* v = json::find_member(object, "default"); v && !default_value) {
    default_value = std::make_shared<const json::Value>(*v);
  }
  if (const json::Value* v = json::find_member(object, "examples");
      v && v->is_array() && !examples) {
    examples = std::make_shared<const json::Value>(*v);
  }
  if (const json::Value* v = json::find_member(object, "deprecated");
      v && v->is_boolean() && !deprecated) {
    deprecated = v->get<bool>();
  }
}

JsonSchema* Compilation::new_record() {
  arena_->records.push_back(std::make_unique<JsonSchema>());
  ++records_;
  return arena_->records.back().get();
}

SchemaPtr Compilation::link(const JsonSchema* record) {
  // Shares no ownership: the arena owns the record, and whoever holds the top-level result
  // owns the arena.
  return SchemaPtr(SchemaPtr(), record);
}

SchemaPtr Compilation::owned(const SchemaPtr& schema) const {
  // A link owns nothing; the shared records (true, false) own themselves.
  return schema != nullptr && schema.use_count() == 0 ? SchemaPtr(arena_, schema.get()) : schema;
}

SchemaPtr Compilation::unresolved(std::string_view reference) {
  JsonSchema* record = new_record();
  record->reference = std::string(reference);
  return link(record);
}

SchemaPtr Compilation::target_record(const Place& place) {
  const Site site = place.site();
  Key key = key_of(*place.value, site);
  if (const Kept* kept = find_kept(key, 0)) {
    return kept->schema;
  }
  if (const auto it = pending_.find(key); it != pending_.end()) {
    return link(it->second);
  }
  // The target may build one record per JSON object in it (its own references reserve their
  // own); when the budget cannot cover that, the reference stays unresolved. So a compilation
  // never builds more records than the budget plus the objects of the value it started from.
  const std::size_t cost = object_count(*place.value);
  if (records_ + reserved_ + cost > record_budget_) {
    budget_refused_ = true;
    return nullptr;
  }
  reserved_ += cost;
  JsonSchema* record = new_record();
  pending_.emplace(std::move(key), record);
  work_.push_back(Pending{record, place, cost});
  return link(record);
}

void Compilation::finish() {
  // Targets met while filling others join the end of the list.
  while (next_work_ < work_.size()) {
    Pending pending = std::move(work_[next_work_++]);
    reserved_ -= pending.reserved;
    const Site site = pending.place.site();
    Key key = key_of(*pending.place.value, site);
    const auto it = pending_.find(key);
    if (it == pending_.end() || it->second != pending.record) {
      continue; // filled where it stands in its document, with nothing cut
    }
    const std::uint64_t outer_deepest = deepest_;
    const bool outer_cut = cut_;
    deepest_ = 0;
    cut_ = false;
    std::optional<JsonSchema> record = compile_object(*pending.place.value, site);
    *pending.record = record ? std::move(*record) : JsonSchema{};
    pending_.erase(key);
    key.depth = cut_ ? 0 : any_depth;
    kept_.try_emplace(std::move(key), Kept{link(pending.record), deepest_, cut_});
    deepest_ = outer_deepest;
    cut_ = outer_cut;
  }
  // Every target is filled now, so each annotated reference can copy its target.
  for (Annotated& annotated : annotated_) {
    JsonSchema copy = *annotated.target;
    Annotations& a = annotated.annotations;
    if (a.title) {
      copy.title = std::move(a.title);
    }
    if (a.description) {
      copy.description = std::move(a.description);
    }
    if (a.default_value) {
      copy.default_value = std::move(a.default_value);
    }
    if (a.examples) {
      copy.examples = std::move(a.examples);
    }
    if (a.deprecated) {
      copy.deprecated = a.deprecated;
    }
    *annotated.record = std::move(copy);
  }
  annotated_.clear();
}

} // namespace schema::detail
