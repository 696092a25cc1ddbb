/*
 * Turns reference text into a place in a JSON document, and that place into a compiled schema. The
 * free functions work on plain JSON: they find the value a fragment names and the base URI it
 * compiles with. The Compilation methods build on them: resolve checks the first link and hands
 * over to follow, which walks a chain of references and asks locate_reference for the Place behind
 * each link. Documents found through the context are held in documents_, because Places and
 * records refer to their values by address.
 */
#include "schema/references.hpp"

#include "schema/compilation.hpp"
#include "schema/error.hpp"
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

// A value that is not a string is passed over, so {"$anchor": 1, "$dynamicAnchor": "a"} still
// declares "a".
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
  // An explicit stack in place of recursion, so deep nesting in a document cannot exhaust the call
  // stack.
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

namespace {

// The identifier of `object` ("$id", else "id" when there is no "$id" at all) resolved against
// `base`, as the compiler reads it; `base` unchanged without one.
std::optional<std::string> apply_id(const json::Value& object, std::optional<std::string> base) {
  auto it = object.find("$id");
  // Only a missing "$id" lets "id" count. With {"$id": 1, "id": "x"} the lookup stays on "$id",
  // which is no string, and the base is left as it was.
  if (it == object.end()) {
    it = object.find("id");
  }
  if (it == object.end() || !it->is_string()) {
    return base;
  }
  const auto& written = it->get_ref<const std::string&>();
  // An identifier that cannot be joined, such as "defs.json" without a base, becomes the base as
  // written. Relative references below it then fail to join, while absolute ones still work.
  std::optional<std::string> resolved =
      resolve_uri(base ? std::optional<std::string_view>(*base) : std::nullopt, written);
  return resolved ? std::move(resolved) : std::optional<std::string>(written);
}

} // namespace

// The result points into `document`, or is `document` itself, so it is valid only as long as the
// document is.
const json::Value* locate_fragment(std::string_view fragment, const json::Value& document) {
  if (fragment.empty()) {
    return &document;
  }
  if (fragment.front() == '/') {
    return json::find_pointer(document, fragment);
  }
  return find_anchor_in_value(fragment, document);
}

std::optional<std::string> target_base(std::string_view fragment, const json::Value& document,
                                       std::optional<std::string_view> document_base) {
  std::optional<std::string> base =
      document_base ? std::optional<std::string>(std::string(*document_base)) : std::nullopt;
  if (fragment.empty()) {
    return base;
  }
  if (fragment.front() != '/') {
    return document.is_object() ? apply_id(document, std::move(base)) : base;
  }
  // Down the pointer one token at a time; each object passed on the way applies its "$id".
  const json::Value* at = &document;
  std::string_view rest = fragment;
  while (!rest.empty() && at != nullptr) {
    rest.remove_prefix(1); // the '/'
    const std::size_t slash = rest.find('/');
    const std::string_view raw = rest.substr(0, slash);
    // The slash stays at the front of `rest`, so every round starts on one and "/a/" gives two
    // tokens, "a" and the empty key.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    std::string token;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Both escapes are decoded in a single pass from left to right: "~01" becomes "~1". Decoding
      // "~0" first and "~1" afterwards would wrongly give "/". Any other "~" is kept as it is.
      if (raw[i] == '~' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
        token.push_back(raw[i + 1] == '0' ? '~' : '/');
        ++i;
      } else {
        token.push_back(raw[i]);
      }
    }
    if (at->is_object()) {
      // Applied before stepping down, which is what leaves out the last object reached.
      base = apply_id(*at, std::move(base));
      const auto it = at->find(token);
      at = it != at->end() ? &*it : nullptr;
    } else if (at->is_array()) {
      const json::Value* next = nullptr;
      // At most nine digits, so std::stoul can neither throw nor overflow. Any other token ends
      // the walk with the base gathered so far.
      if (!token.empty() && token.size() < 10 &&
          std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t index = std::stoul(token);
        next = index < at->size() ? &(*at)[index] : nullptr;
      }
      at = next;
    } else {
      at = nullptr;
    }
  }
  return base;
}

SchemaPtr resolve_ref(std::string_view reference, const json::Value& root,
                      std::optional<std::string_view> base, const ParseContext* context,
                      std::optional<std::string_view> document_base) {
  detail::Compilation compilation;
  return compilation.resolve(reference, detail::Site{&root, base, context, 0, document_base});
}

namespace detail {

namespace {

bool is_schema_value(const json::Value& value) { return value.is_object() || value.is_boolean(); }

} // namespace

// The first link is checked here because follow answers a dead link with unresolved(text), while
// this method has to give nullptr. follow gets no start object, so only annotations met along the
// chain are gathered.
SchemaPtr Compilation::resolve(std::string_view reference, const Site& site) {
  const std::optional<Place> place = locate_reference(reference, site);
  if (!place || !is_schema_value(*place->value)) {
    return nullptr;
  }
  const SchemaPtr resolved = follow(nullptr, reference, site);
  finish();
  return owned(resolved);
}

std::optional<Compilation::Place> Compilation::locate_reference(std::string_view reference,
                                                                const Site& site) {
  // This branch comes before the context check, so local references work without a context. The
  // target's base is computed from the document's URI and not from site.base: an "$id" around the
  // reference has no influence on where "#..." leads.
  if (!reference.empty() && reference.front() == '#') {
    // Local: resolved in the document being compiled, with the base the target has there.
    const std::string_view fragment = reference.substr(1);
    const json::Value* target = locate(fragment, *site.root);
    if (target == nullptr) {
      return std::nullopt;
    }
    return Place{target, site.root, target_base(fragment, *site.root, site.document_base),
                 site.document_base ? std::optional<std::string>(std::string(*site.document_base))
                                    : std::nullopt,
                 site.context};
  }
  const ParseContext* const context = site.context;
  if (context == nullptr) {
    return std::nullopt;
  }
  // "defs.json#/a" splits into "defs.json" and "/a". Without a "#" the fragment is empty and names
  // the whole document.
  const std::size_t hash = reference.find('#');
  const std::string_view document_part = reference.substr(0, hash);
  const std::string_view fragment =
      hash == std::string_view::npos ? std::string_view{} : reference.substr(hash + 1);

  const std::optional<std::string> joined = resolve_uri(site.base, document_part);
  if (!joined) {
    return std::nullopt;
  }
  // The same join and normalization as in the walk that reads the documents, so both arrive at the
  // same key. A change to one side only would make documents already read impossible to find.
  auto checked = validate_and_normalize_url(*joined);
  if (!checked) {
    return std::nullopt;
  }
  std::string& key = *checked;
  // Only documents the load has already read: the downloads happened before compiling.
  JsonPtr document = context->find_document(key);
  if (document == nullptr) {
    return std::nullopt;
  }
  const json::Value* target = locate(fragment, *document);
  if (target == nullptr) {
    return std::nullopt;
  }
  // Kept alive for as long as records keyed by its address may be looked up.
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
    documents_.push_back(document);
  }
  // Must come before the Place is built, since `key` is moved into it.
  std::optional<std::string> base = target_base(fragment, *document, key);
  return Place{target, document.get(), std::move(base), std::move(key), context};
}

// `start` is the object holding the reference, or nullptr. Gives the target's record itself when
// no annotations were met, else a new record that combines both.
SchemaPtr Compilation::follow(const json::Value* start, std::string_view reference,
                              const Site& site) {
  // A chain of references is followed here, one link after the other, to the first object
  // that holds no reference; the annotations beside the references on the way are gathered,
  // the first written (the one nearest to where the chain starts) winning.
  Annotations annotations;
  std::vector<const json::Value*> seen;
  if (start != nullptr) {
    annotations.read(*start);
    // `start` counts as passed, so a chain leading back to it is caught as a cycle.
    seen.push_back(start);
  }
  // The link that led to `place`, updated at each hop, so that a failure names the broken link and
  // not the first one.
  std::string text(reference);
  std::optional<Place> place = locate_reference(reference, site);
  SchemaPtr target;
  while (target == nullptr) {
    if (!place || !is_schema_value(*place->value)) {
      return unresolved(text);
    }
    const json::Value& at = *place->value;
    // Booleans and {} hold no reference, so they end the chain before the cycle check is needed.
    if (at.is_boolean() || at.empty()) {
      target = compile_value(at, place->site());
      break;
    }
    // A chain that comes back to where it passed never reaches a schema.
    if (std::find(seen.begin(), seen.end(), &at) != seen.end()) {
      return unresolved(text);
    }
    const Site at_site = place->site();
    const std::string* next = json::find_string_member(at, "$ref");
    std::optional<Place> next_place;
    if (next != nullptr) {
      next_place = locate_reference(*next, at_site);
    } else if (const std::string* dynamic = json::find_string_member(at, "$dynamicRef")) {
      next_place = locate_reference(*dynamic, at_site);
      // A "$dynamicRef" is followed only if it leads to a schema; otherwise `next` stays null and
      // the object itself is the target. A "$ref" has no such way back: if it leads nowhere, the
      // next round gives up.
      if (next_place && is_schema_value(*next_place->value)) {
        next = dynamic;
      }
    }
    if (next == nullptr) {
      target = target_record(*place);
      if (target == nullptr) {
        // What this reference would have built depends on the order of work, so nothing that
        // saw it is shared across depths.
        note_call(site.depth, true);
        return unresolved(text);
      }
      break;
    }
    // A bound for long chains without a cycle; `start` takes one of the places when there is one.
    if (seen.size() >= limits::max_reference_hops) {
      return unresolved(*next);
    }
    seen.push_back(&at);
    annotations.read(at);
    text = *next;
    place = std::move(next_place);
  }
  if (!annotations.any()) {
    return target;
  }
  // The target may be shared with other references, so the annotations go to a separate record and
  // leave it untouched.
  JsonSchema* record = new_record();
  annotated_.push_back(Annotated{record, std::move(target), std::move(annotations)});
  return link(record);
}

// Anchors go through the compilation's own find_anchor, the other forms through the free function.
const json::Value* Compilation::locate(std::string_view fragment, const json::Value& document) {
  if (!fragment.empty() && fragment.front() != '/') {
    return find_anchor(fragment, document);
  }
  return locate_fragment(fragment, document);
}

SchemaPtr Compilation::resolve_in_document(std::string_view fragment, const JsonPtr& document,
                                           std::string_view base, const ParseContext* context) {
  if (document == nullptr) {
    return nullptr;
  }
  // The local branch of locate_reference does not store its document, so it is held here.
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
    documents_.push_back(document);
  }
  // The added "#" sends the text through the local branch: "/$defs/a" becomes "#/$defs/a".
  std::string reference = "#";
  reference += fragment;
  return resolve(reference, Site{document.get(), base, context, 0, base});
}

} // namespace detail

} // namespace schema
