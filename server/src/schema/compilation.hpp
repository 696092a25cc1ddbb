// Internal to the compiler: the state of one compilation (the records it owns, reference
// targets compiled once, the record budget, anchor look-ups) and the place a value is compiled
// at. Used by compile.cpp, applicators.cpp and references.cpp only.
#pragma once

#include "schema/cache.hpp"
#include "schema/limits.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace schema::detail {

/// Where a value is compiled: the document it belongs to, the base URI its references and
/// identifier resolve against, the load's documents (read only; nullptr when none), its depth
/// of plain nesting (a reference target starts again at 0), and the URI of the document itself
/// (where the bases of its local targets start from).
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
/// Ownership. Every record this compilation builds lives in one arena; the links between them
/// own nothing, so the record graph may hold cycles (a schema that refers to itself) without
/// keeping itself alive. What a top-level call returns owns the whole arena: a record reached
/// from it lives as long as that pointer (or a copy of it) does.
///
/// References. A reference target is compiled once, at depth 0, whatever the depth of the
/// references to it, and every reference to it shares that record: a schema reads the same
/// wherever it is referenced from, however deep. Targets are compiled from a work list after the
/// value that refers to them, so the C++ stack grows only with plain nesting (at most 32 levels),
/// never with chains of references. A reference is a link to its target's record, or, when an
/// annotation (title, description, default, examples, deprecated) stands beside it, a copy of
/// that record with those annotations in place of the target's.
///
/// Depth. Plain nesting is still cut at depth 32. A value compiled without a cut serves every
/// depth it fits at (its own height below it included); one that was cut serves its own depth
/// only. So each value compiles once in practice, and a deep one at most once per depth.
class Compilation {
public:
  /// `record_budget`: most records this compilation may create before references stop being
  /// followed (for tests).
  explicit Compilation(std::size_t record_budget = limits::max_records_per_compilation);

  /// The compiler proper (see `parse_schema_with_root`): compiles `value`, then every reference
  /// target it reaches. The result owns every record of this compilation.
  SchemaPtr compile(const json::Value& value, const Site& site);

  /// The reference resolver (see `resolve_ref`): the record `reference`, met in a schema at
  /// `site`, stands for. Owns every record of this compilation, like `compile`.
  SchemaPtr resolve(std::string_view reference, const Site& site);

  /// The target `fragment` names inside a downloaded `document` ("" the whole document, "/..."
  /// a JSON Pointer, anything else an anchor), compiled with the base it has in that document
  /// (`base`, the document's URL, changed by the "$id"s around it) and `context`. The document is
  /// read in place, never copied: every reference into it shares one parsed document, and each
  /// target is compiled once. This is the in-document step of a reference to another document.
  SchemaPtr resolve_in_document(std::string_view fragment, const JsonPtr& document,
                                std::string_view base, const ParseContext* context = nullptr);

  /// For the keyword readers: compiles one sub-schema. Its reference targets may still be
  /// unfilled when this returns; the top-level call fills them before it returns.
  SchemaPtr compile_value(const json::Value& value, const Site& site);

  /// Records created so far (shared ones counted once).
  std::size_t records() const { return records_; }
  /// Whether the budget has made a reference stay unresolved.
  bool budget_refused() const { return budget_refused_; }

private:
  struct Arena {
    std::vector<std::unique_ptr<JsonSchema>> records;
  };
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
  /// A place a reference leads to, with everything it compiles with owned.
  struct Place {
    const json::Value* value = nullptr;
    const json::Value* root = nullptr;
    std::optional<std::string> base;
    std::optional<std::string> document_base;
    const ParseContext* context = nullptr;

    Site site() const;
  };
  /// A reference target whose record exists (others link to it) but is not filled yet.
  struct Pending {
    JsonSchema* record;
    Place place;
    std::size_t reserved; ///< records promised to it from the budget
  };
  /// The annotations written beside references on the way to a target, the outermost winning.
  struct Annotations {
    std::optional<std::string> title;
    std::optional<std::string> description;
    JsonPtr default_value;
    JsonPtr examples;
    std::optional<bool> deprecated;

    void read(const json::Value& object);
    bool any() const {
      return title || description || default_value || examples || deprecated.has_value();
    }
  };
  /// A reference with annotations beside it: filled as a copy of `target` once every target is.
  struct Annotated {
    JsonSchema* record;
    SchemaPtr target;
    Annotations annotations;
  };

  /// The record of a non-empty object without a reference, or nothing when the depth limit
  /// cuts into it (the caller then allows everything).
  std::optional<JsonSchema> compile_object(const json::Value& value, const Site& site);
  /// Follows the references from `start` (an object holding one, or nullptr for a bare
  /// `reference`) to the record they stand for.
  SchemaPtr follow(const json::Value* start, std::string_view reference, const Site& site);
  /// Where the reference `reference` at `site` leads; nothing when it leads nowhere.
  std::optional<Place> locate_reference(std::string_view reference, const Site& site);
  /// The record of the target at `place`: kept, pending, or a new pending one. Nullptr when the
  /// budget cannot cover it.
  SchemaPtr target_record(const Place& place);
  /// Fills every pending target, then every annotated reference.
  void finish();
  /// `schema` owning the arena when it is one of its records.
  SchemaPtr owned(const SchemaPtr& schema) const;
  JsonSchema* new_record();
  SchemaPtr unresolved(std::string_view reference);
  static SchemaPtr link(const JsonSchema* record);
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

  std::shared_ptr<Arena> arena_;
  std::unordered_map<Key, Kept, KeyHash> kept_;
  /// Targets handed out but not filled yet, by key (depth `any_depth`).
  std::unordered_map<Key, JsonSchema*, KeyHash> pending_;
  std::vector<Pending> work_;
  std::size_t next_work_ = 0;
  std::vector<Annotated> annotated_;
  std::unordered_map<AnchorKey, const json::Value*, AnchorKeyHash> anchors_;
  std::size_t record_budget_;
  bool budget_refused_ = false;
  std::size_t records_ = 0;
  std::size_t reserved_ = 0; ///< records promised to the pending targets
  std::unordered_map<const json::Value*, std::size_t> object_counts_;
  std::vector<JsonPtr> documents_; ///< other documents read during this compilation
  // What the calls since the innermost kept compilation began have seen.
  std::uint64_t deepest_ = 0;
  bool cut_ = false;
};

} // namespace schema::detail
