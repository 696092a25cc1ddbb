// Internal to the compiler: the state of one compilation (shared reference targets, the record
// budget, anchor look-ups) and the place a value is compiled at. Used by compile.cpp,
// applicators.cpp and references.cpp only.
#pragma once

#include "schema/cache.hpp"
#include "schema/limits.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace schema::detail {

/// Where a value is compiled: the document it belongs to, the base URI its references and
/// identifier resolve against, the load's documents (read only; nullptr when none), its depth,
/// and the URI of the document itself (where the bases of its local targets start from).
struct Site {
  const json::Value* root = nullptr;
  std::optional<std::string_view> base;
  const ParseContext* context = nullptr;
  std::uint64_t depth = 0;
  std::optional<std::string_view> document_base;

  Site deeper() const { return Site{root, base, context, depth + 1, document_base}; }
};

/// One run of the compiler, from a top-level call to its return. Not thread-safe; lives on the
/// caller's stack.
///
/// Sharing. Compiling a value has no effect beyond its result (the load's documents are only
/// read), which depends only on (value, root, base, depth); and the depth matters only where the
/// depth limit cuts something off. So each result is kept: one that cut nothing off, whose deepest
/// call lay `height` levels below it, serves every depth up to 32 - `height`; one that was cut off
/// serves its own depth only. A schema that refers to itself from many places thus builds each
/// record once per depth at most, instead of once per path.
class Compilation {
public:
  /// `record_budget`: most records this compilation may create before references stop being
  /// followed. `share` false compiles every occurrence anew, as an unrolled tree; both are for
  /// tests, which compare the two.
  explicit Compilation(std::size_t record_budget = limits::max_records_per_compilation,
                       bool share = true)
      : record_budget_(record_budget), share_(share) {}

  /// The compiler proper (see `parse_schema_with_root`).
  SchemaPtr compile(const json::Value& value, const Site& site);

  /// The reference resolver (see `resolve_ref`); `site.depth` is the resolver's depth, one more
  /// than the referring schema's.
  SchemaPtr resolve(std::string_view reference, const Site& site);

  /// Compiles `target`, a place inside `site.root` named by a reference, at `site`. A target that
  /// needs new records first reserves one per JSON object in it (the most it can build outside
  /// further references, which reserve their own); when the budget cannot cover that, the result is
  /// nothing. So a compilation never builds more records than the budget plus the objects of the
  /// value it started from.
  SchemaPtr compile_target(const json::Value& target, const Site& site);

  /// The target `fragment` names inside a downloaded `document` ("" the whole document, "/..."
  /// a JSON Pointer, anything else an anchor), compiled with the base it has in that document
  /// (`base`, the document's URL, changed by the "$id"s around it) and `context` at `depth` + 1;
  /// `depth` is the resolver's. The document is read in place, never copied: every reference
  /// into it shares one parsed document, and each target at one depth is compiled once. This is
  /// the in-document step of a reference to another document.
  SchemaPtr resolve_in_document(std::string_view fragment, const JsonPtr& document,
                                std::string_view base, std::uint64_t depth,
                                const ParseContext* context = nullptr);

  /// Records created so far (shared ones counted once).
  std::size_t records() const { return records_; }
  /// Whether the budget has made a reference stay unresolved.
  bool budget_refused() const { return budget_refused_; }

private:
  /// `depth` is `any_depth` for a result that cut nothing off, else the depth it serves.
  struct Key {
    const json::Value* value;
    const json::Value* root;
    std::optional<std::string> base;
    std::uint64_t depth;
    bool operator==(const Key&) const = default;
  };
  static constexpr std::uint64_t any_depth = ~std::uint64_t{0};
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Kept {
    SchemaPtr schema;
    std::uint64_t height; ///< how far below its own depth its deepest call lay
    bool cut;             ///< something was cut off (depth limit or record budget)
  };
  struct AnchorKey {
    const json::Value* root;
    std::string name;
    bool operator==(const AnchorKey&) const = default;
  };
  struct AnchorKeyHash {
    std::size_t operator()(const AnchorKey& key) const;
  };

  /// The body of `compile` for a non-empty object.
  SchemaPtr compile_object(const json::Value& value, const Site& site);
  /// The branch of `resolve` for a reference to another document: joined onto `site.base`,
  /// checked by the URL policy, looked up among the load's documents (never downloaded here),
  /// then resolved with `resolve_in_document`. Nothing without a context or document.
  SchemaPtr resolve_remote(std::string_view reference, const Site& site);
  static Key key_of(const json::Value& value, const Site& site);
  /// A kept result for `key` (whose depth is ignored) that serves at `depth`, or nullptr.
  const Kept* find_kept(Key& key, std::uint64_t depth) const;
  /// Records that a call at `depth` happened (and whether it was cut off).
  void note_call(std::uint64_t depth, bool cut) {
    deepest_ = depth > deepest_ ? depth : deepest_;
    cut_ = cut_ || cut;
  }
  const json::Value* find_anchor(std::string_view name, const json::Value& root);
  /// The place `fragment` (the text after "#") names in `document`, or nullptr.
  const json::Value* locate(std::string_view fragment, const json::Value& document);
  /// The number of JSON objects in `value`, itself included. Kept per value.
  std::size_t object_count(const json::Value& value);

  std::unordered_map<Key, Kept, KeyHash> kept_;
  std::unordered_map<AnchorKey, const json::Value*, AnchorKeyHash> anchors_;
  std::size_t record_budget_;
  bool share_;
  bool budget_refused_ = false;
  std::size_t records_ = 0;
  std::size_t reserved_ = 0; ///< records promised to the targets being compiled
  std::unordered_map<const json::Value*, std::size_t> object_counts_;
  std::vector<JsonPtr> documents_; ///< other documents read during this compilation
  // What the calls since the innermost kept compilation began have seen.
  std::uint64_t deepest_ = 0;
  bool cut_ = false;
};

} // namespace schema::detail
