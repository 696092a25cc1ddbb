/*
 * Walks a schema and everything its references reach, fetching documents that are not at hand yet.
 * run takes places off a stack; visit pushes the sub-schemas of a place, and follow pushes the
 * target of a reference after obtaining its document. The walk ends even when documents refer to
 * each other, because seen_ admits each object once and the context's fetched_urls limits the
 * downloads.
 */
#include "schema/remote_documents.hpp"
#include "json/value.hpp"

#include "schema/error.hpp"
#include "schema/limits.hpp"
#include "schema/references.hpp"
#include "schema/resolve_uri.hpp"
#include "schema/url_policy.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace schema {

namespace {

using Text = std::shared_ptr<const std::string>;

// One place to walk: a value, the base it compiles with, and the document it lies in.
struct Place {
  const json::Value* value;
  // Shared, so that all children under one base copy a pointer and not the string. Null means
  // there is no base.
  Text base;
  const json::Value* root;
  Text document_url;
};

Text text_of(std::optional<std::string> value) {
  return value ? std::make_shared<const std::string>(std::move(*value)) : nullptr;
}

std::optional<std::string_view> view_of(const Text& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

class Walk {
public:
  Walk(ParseContext& context, const DocumentFetcher& fetch) : context_(context), fetch_(fetch) {}

  void run(Place start) {
    pending_.push_back(std::move(start));
    while (!pending_.empty()) {
      // Moved off the stack first: visit pushes onto pending_, which may reallocate and would
      // leave a reference into it dangling.
      Place place = std::move(pending_.back());
      pending_.pop_back();
      visit(place);
    }
  }

  std::vector<std::string> fetched;

private:
  void visit(const Place& place) {
    const json::Value& value = *place.value;
    // Objects are recognized by address, so one reached both as a property and through
    // "#/properties/a" is walked once, with the base of the first visit. Booleans hold no
    // references and are dropped here too.
    if (!value.is_object() || !seen_.insert(&value).second) {
      return;
    }
    // As the compiler: a string "$ref" replaces its object; "$dynamicRef" may not.
    if (const std::string* ref = json::find_string_member(value, "$ref")) {
      follow(*ref, place);
      return;
    }
    std::vector<Place> children;
    if (const std::string* ref = json::find_string_member(value, "$dynamicRef")) {
      // The target is pushed before the children, so it lies below them on the stack and is walked
      // after them.
      follow(*ref, place);
    }
    Text base = place.base;
    const json::Value* id = json::find_member(value, "$id");
    if (id == nullptr) {
      id = json::find_member(value, "id");
    }
    if (id != nullptr && id->is_string()) {
      const auto& written = id->get_ref<const std::string&>();
      std::optional<std::string> resolved = resolve_uri(view_of(place.base), written);
      base = text_of(resolved ? std::move(resolved) : std::optional<std::string>(written));
    }
    // Children get the base already changed by this object's identifier, but keep its root and
    // document URL.
    const auto add = [&](const json::Value* child) {
      if (child != nullptr && child->is_object()) {
        children.push_back(Place{child, base, place.root, place.document_url});
      }
    };
    const auto add_items = [&](const json::Value* list) {
      if (list != nullptr && list->is_array()) {
        for (const json::Value& item : *list) {
          add(&item);
        }
      }
    };
    const auto add_members = [&](const json::Value* map) {
      if (map != nullptr && map->is_object()) {
        for (const json::Value& item : *map) {
          add(&item); // arrays (dependency names) are skipped by `add`
        }
      }
    };
    // The compiler's keyword order.
    add(json::find_member(value, "contentSchema"));
    add_members(json::find_member(value, "properties"));
    add_members(json::find_member(value, "patternProperties"));
    add_items(json::find_member(value, "prefixItems"));
    // "items" may be a list or a single schema. add_items ignores an object and add ignores an
    // array, so at most one of the two calls has an effect.
    if (const json::Value* items = json::find_member(value, "items")) {
      add_items(items);
      add(items);
    }
    add(json::find_member(value, "additionalItems"));
    add(json::find_member(value, "contains"));
    add(json::find_member(value, "additionalProperties"));
    add(json::find_member(value, "propertyNames"));
    add_members(json::find_member(value, "dependencies"));
    add_members(json::find_member(value, "dependentSchemas"));
    for (const char* list : {"allOf", "anyOf", "oneOf"}) {
      add_items(json::find_member(value, list));
    }
    for (const char* single :
         {"not", "if", "then", "else", "unevaluatedProperties", "unevaluatedItems"}) {
      add(json::find_member(value, single));
    }
    add_members(json::find_member(value, "definitions"));
    add_members(json::find_member(value, "$defs"));
    // Last pushed is walked first: the first child goes on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      pending_.push_back(std::move(*it));
    }
  }

  // The target of `reference`, met at `place`, goes on top of the pending places.
  void follow(std::string_view reference, const Place& place) {
    const std::size_t hash = reference.find('#');
    const std::string_view fragment =
        hash == std::string_view::npos ? std::string_view{} : reference.substr(hash + 1);
    // Local fragments are looked up in the document the place lies in, which need not be the one
    // the walk started from.
    if (!reference.empty() && reference.front() == '#') {
      if (const json::Value* target = locate_fragment(fragment, *place.root)) {
        pending_.push_back(
            Place{target, text_of(target_base(fragment, *place.root, view_of(place.document_url))),
                  place.root, place.document_url});
      }
      return;
    }
    const std::optional<std::string> joined =
        resolve_uri(view_of(place.base), reference.substr(0, hash));
    if (!joined) {
      return;
    }
    auto checked = validate_and_normalize_url(*joined);
    if (!checked) {
      return;
    }
    std::string& key = *checked;
    // Looked up before anything is counted, so a document already at hand takes nothing from the
    // limit.
    JsonPtr document = context_.find_document(key);
    if (document == nullptr) {
      // Counted before the attempt, so a URL that failed is not tried again in this load, and a
      // load never starts more than the limit of downloads.
      if (context_.fetched_urls.size() >= limits::max_remote_documents ||
          !context_.fetched_urls.insert(key).second) {
        return;
      }
      document = fetch_(key);
      if (document == nullptr) {
        return;
      }
      // Stored even if the fragment turns out to name nothing. This also keeps the document alive
      // while pending_ and seen_ hold addresses inside it.
      context_.documents.emplace(key, document);
      fetched.push_back(key);
    }
    if (const json::Value* target = locate_fragment(fragment, *document)) {
      // Root and document URL switch to the new document, so "#..." references met in it resolve
      // there.
      pending_.push_back(Place{target, text_of(target_base(fragment, *document, key)),
                               document.get(), std::make_shared<const std::string>(key)});
    }
  }

  // Both are held by reference and must outlive the Walk, which exists only during
  // collect_remote_documents.
  ParseContext& context_;
  const DocumentFetcher& fetch_;
  std::vector<Place> pending_;
  std::unordered_set<const json::Value*> seen_;
};

} // namespace

std::vector<std::string> collect_remote_documents(const JsonPtr& document, std::string_view url,
                                                  ParseContext& context,
                                                  const DocumentFetcher& fetch) {
  if (document == nullptr) {
    return {};
  }
  Walk walk(context, fetch);
  const Text base = std::make_shared<const std::string>(url);
  // The base and the document's URL start out equal; only the base changes with "$id" on the way
  // down.
  walk.run(Place{document.get(), base, document.get(), base});
  // A member is not moved implicitly on return, so without std::move the list would be copied.
  return std::move(walk.fetched);
}

} // namespace schema
