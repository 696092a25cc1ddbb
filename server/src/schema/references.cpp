#include "schema/references.hpp"

#include "schema/compilation.hpp"
#include "schema/download.hpp"
#include "schema/limits.hpp"
#include "schema/resolve_uri.hpp"
#include "schema/url_policy.hpp"
#include "json/pointer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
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
  if (!reference.empty() && reference.front() == '#') {
    // Local: never downloads, even with a context, and the target loses base and context.
    const json::Value* target = locate(reference.substr(1), *site.root);
    if (target == nullptr) {
      return nullptr;
    }
    return compile_target(*target, *site.root, std::nullopt, site.depth + 1);
  }
  return resolve_remote(reference, site);
}

SchemaPtr Compilation::resolve_remote(std::string_view reference, const Site& site) {
  ParseContext* const context = site.context;
  if (context == nullptr) {
    return nullptr;
  }
  const std::size_t hash = reference.find('#');
  const std::string_view document_part = reference.substr(0, hash);
  const std::string_view fragment =
      hash == std::string_view::npos ? std::string_view{} : reference.substr(hash + 1);

  const std::optional<std::string> joined = resolve_uri(site.base, document_part);
  if (!joined) {
    return nullptr;
  }
  auto checked = validate_and_normalize_url(*joined);
  if (!checked) {
    return nullptr;
  }
  std::string& key = *checked;

  const CachedSchema* cached = context->cache.find(key);
  if (cached == nullptr) {
    // Counted before the attempt, so a URL that failed is not tried again in this load, and a
    // load never starts more than the limit of downloads.
    if (context->fetched_urls.size() >= limits::max_remote_documents ||
        !context->fetched_urls.insert(key).second) {
      return nullptr;
    }
    // Without a context: the document's own references to further documents stay unresolved
    // in the compile that is cached, and nothing more is downloaded for it.
    FetchResult fetched = fetch_schema_raw(key, context->proxy, nullptr);
    if (!fetched) {
      return nullptr;
    }
    CachedSchema* downloaded = &*fetched;
    context->cache.insert(key, std::move(downloaded->raw), std::move(downloaded->schema));
    cached = context->cache.find(key);
    if (cached == nullptr) {
      return nullptr;
    }
  }
  // The pointer is copied: the cache may grow (and rehash) while the target compiles.
  const JsonPtr document = cached->raw;
  return resolve_in_document(fragment, document, key, site.depth);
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
