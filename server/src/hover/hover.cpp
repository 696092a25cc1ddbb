/*
 * Turns a byte offset in a loaded YAML text into Markdown about the node there. `hover_at` picks
 * the document whose root spans the offset, and `walk_node` descends to a target while recording
 * the keys and indexes it passes. `markdown` then writes the path, kind and scalar value. With a
 * schema it also replays the path through properties, items and combinator branches, using the
 * nodes along the way to drop branches the text contradicts. Several schemas may remain, and only
 * keywords on which they agree are shown. Target and candidate pointers refer into the caller's
 * documents and schema, which must outlive them.
 */
#include "hover/hover.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lsp_types/text_cut.hpp"
#include "schema/type_text.hpp"
#include "schema_validation/branch_choice.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/pos.hpp"
#include "json/dump.hpp"
#include "json/equal.hpp"

namespace hover {

using yaml_parser::ascii::is_break;

namespace {

using yaml_parser::Node;

// Cut applied to descriptions and titles, to the scalar's value and to the default (a value of
// a megabyte would otherwise be sent whole), and to each example.
constexpr std::size_t kDescriptionLimit = 200;
constexpr std::size_t kValueLimit = 200;
constexpr std::size_t kExampleLimit = 100;
// Examples written out; the rest are counted.
constexpr std::size_t kExamplesShown = 3;

// The span is half-open: 3 to 7 holds offsets 3 through 6, and an empty span holds none.
bool holds(yaml_parser::Span span, std::uint32_t offset) {
  return span.start <= offset && offset < span.end;
}

const char* kind_name(const Node& node) {
  if (node.is<Node::Mapping>())
    return "mapping";
  if (node.is<Node::Sequence>())
    return "sequence";
  if (node.is<Node::Alias>())
    return "alias";
  return "scalar";
}

// Sizes the fences: a delimiter one longer than this run cannot be closed by the text itself. For
// "a``b`" the result is 2, so the code span gets three backticks.
std::size_t longest_backtick_run(std::string_view text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Code spans turn line endings into spaces before they strip one space from each end.
bool is_space_in_code_span(char c) { return c == ' ' || is_break(c); }

// Looks only at the schema's own `properties`, never into its branches. A null result means the
// caller has to search elsewhere.
const schema::JsonSchema* own_property(const schema::JsonSchema& schema, std::string_view name) {
  if (!schema.properties)
    return nullptr;
  auto it = schema.properties->find(std::string(name));
  return it == schema.properties->end() ? nullptr : it->second.get();
}

// One example: scalars bare in a list item; arrays and objects as a JSON code block when their
// pretty form is short, else compact in a list item.
void append_example(std::string& out, const json::Value& value) {
  // The pretty form decides the layout: at exactly `kExampleLimit` it still gets a block, and one
  // past it falls back to the compact line, which is then shortened. A block is never cut, so its
  // closing fence stays in place.
  if (value.is_array() || value.is_object()) {
    std::string pretty = json::dump_pretty(value);
    if (yaml_parser::pos::count_chars(pretty) <= kExampleLimit) {
      // A fence of three backticks would end early at a line of a string holding "```".
      const std::string fence(std::max<std::size_t>(3, longest_backtick_run(pretty) + 1), '`');
      out += "\n" + fence + "json\n";
      out += pretty;
      out += "\n" + fence;
      return;
    }
    out += "\n- ";
    out += lsp_types::shorten(json::dump(value), kExampleLimit);
    return;
  }
  out += "\n- ";
  out += lsp_types::shorten(json_value_to_display_string(value), kExampleLimit);
}

// An empty description counts as absent, so the title stands in for it. One candidate's title can
// therefore agree with another's description. The pointer refers into `schema`.
const std::string* description_of(const schema::JsonSchema& schema) {
  if (schema.description && !schema.description->empty())
    return &*schema.description;
  if (schema.title && !schema.title->empty())
    return &*schema.title;
  return nullptr;
}

// Whether every candidate gives what the first gives (`same` compares two of them).
template <class Same> bool agreed(const SchemaCandidates& candidates, Same&& same) {
  // Comparing with the first is enough because `same` is an equality. A single candidate agrees
  // with itself; the list must not be empty, which `markdown` checks before it calls
  // `schema_section`.
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (!same(*candidates.front(), *candidates[i]))
      return false;
  return true;
}

// The pointer comparison settles a shared value and two absent ones without a deep compare. A
// value present on one side only counts as a difference.
bool same_json(const schema::JsonPtr& a, const schema::JsonPtr& b) {
  return a == b || (a && b && json::equal(*a, *b));
}

// The schema's part of the text: what the candidates agree on; empty when that holds none of
// the four keywords.
std::string schema_section(const SchemaCandidates& candidates) {
  std::string out;
  const schema::JsonSchema& schema = *candidates.front();
  const std::string* description = description_of(schema);
  if (description && agreed(candidates, [](const auto& a, const auto& b) {
        const std::string* other = description_of(b);
        // `a` is the first candidate, already known to have a description when this runs, so only
        // `other` needs the null check.
        return other != nullptr && *other == *description_of(a);
      })) {
    out += "\n**Description:** ";
    out += lsp_types::shorten(*description, kDescriptionLimit);
    out += "\n";
  }
  if (schema.schema_type && agreed(candidates, [](const auto& a, const auto& b) {
        return b.schema_type &&
               schema::type_text(*b.schema_type) == schema::type_text(*a.schema_type);
      })) {
    out += "\n**Schema type:** ";
    out += schema::type_text(*schema.schema_type);
    out += "\n";
  }
  if (schema.default_value && agreed(candidates, [](const auto& a, const auto& b) {
        return same_json(a.default_value, b.default_value);
      })) {
    out += "\n**Default:** ";
    out += lsp_types::shorten(json::dump(*schema.default_value), kValueLimit);
    out += "\n";
  }
  if (schema.examples && schema.examples->is_array() && !schema.examples->empty() &&
      agreed(candidates,
             [](const auto& a, const auto& b) { return same_json(a.examples, b.examples); })) {
    const json::Value& examples = *schema.examples;
    out += "\n**Examples:**";
    const std::size_t shown = std::min(examples.size(), kExamplesShown);
    for (std::size_t i = 0; i < shown; ++i)
      append_example(out, examples[i]);
    // With five examples, three are written and this line reads "and 2 more".
    if (examples.size() > kExamplesShown)
      out += "\n- *and " + std::to_string(examples.size() - kExamplesShown) + " more*";
    out += "\n";
  }
  return out;
}

// The nodes `path` passes through from `root`: `nodes[i]` is where the first i segments lead.
std::vector<const Node*> path_nodes(const Node& root, const Path& path) {
  // Holds one node more than the path has segments when all of them resolve, fewer when one does
  // not. `resolve_schema_path` treats a missing node as unknown and rules out no branch there.
  std::vector<const Node*> nodes;
  nodes.reserve(path.size() + 1);
  const Node* node = &root;
  for (const auto& segment : path) {
    nodes.push_back(node);
    const Node* next = nullptr;
    if (const auto* key = std::get_if<PathSegment::Key>(&segment.value)) {
      // The walk took the first entry holding the cursor; the first with the key is that one
      // unless a key is written twice, and then either describes the same schema step.
      if (const auto* mapping = node->get<Node::Mapping>())
        for (const auto& [k, v] : mapping->entries)
          if (const auto* scalar = k.get<Node::Scalar>(); scalar && scalar->value == key->text) {
            next = &v;
            break;
          }
    } else if (const auto* sequence = node->get<Node::Sequence>()) {
      const std::size_t index = std::get<PathSegment::Index>(segment.value).index;
      if (index < sequence->items.size())
        next = &sequence->items[index];
    }
    if (next == nullptr)
      return nodes;
    node = next;
  }
  nodes.push_back(node);
  return nodes;
}

std::string markdown(const Target& target, const Node& root, const schema::JsonSchema* schema) {
  std::string out = "**Path:** ";
  out += escape_for_code_span(path_text(target.path));
  out += "\n\n**Type:** ";
  out += kind_name(*target.node);
  out += "\n";
  if (const auto* scalar = target.node->get<Node::Scalar>()) {
    out += "\n**Value:** ";
    // Shortening comes before escaping: the other way round, the cut could remove the closing
    // fence, and the fence length would be taken from text that is no longer shown.
    out += escape_for_code_span(lsp_types::shorten(scalar->value.view(), kValueLimit));
    out += "\n";
  }
  if (schema) {
    // A scalar document has an empty path, for which `resolve_schema_path` returns nothing, so a
    // hover on it has no schema part.
    const auto segments = build_schema_key_path(target.path);
    const auto candidates = resolve_schema_path(*schema, segments, path_nodes(root, target.path));
    if (!candidates.empty()) {
      std::string section = schema_section(candidates);
      if (!section.empty()) {
        out += "\n";
        out += section;
      }
    }
  }
  return out;
}

} // namespace

std::optional<Hover> hover_at(std::span<const yaml_parser::Document> documents,
                              std::uint32_t offset, const schema::JsonSchema* schema) {
  // One buffer serves all documents: `walk_node` pops each segment it pushed, so the path is empty
  // again before the next walk.
  Path path;
  for (const auto& document : documents) {
    if (!holds(document.root.loc(), offset))
      continue;
    if (auto target = walk_node(document.root, offset, path))
      return Hover{markdown(*target, document.root, schema)};
  }
  return std::nullopt;
}

// Returns nothing when the offset lies in a collection but on none of its entries, for instance
// between two of them. The calling level then targets that collection itself; at the root there is
// no such level and the document gives no hover.
std::optional<Target> walk_node(const Node& node, std::uint32_t offset, Path& path) {
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      // An entry whose key is not a scalar is skipped along with its value, as no path segment can
      // name it.
      const auto* scalar_key = key.get<Node::Scalar>();
      if (!scalar_key)
        continue;
      const bool on_key = holds(scalar_key->loc, offset);
      if (!on_key && !holds(value.loc(), offset))
        continue;
      path.emplace_back().value.emplace<PathSegment::Key>(
          PathSegment::Key{scalar_key->value.str()});
      std::optional<Target> found;
      if (!on_key)
        found = walk_node(value, offset, path);
      // Reached with the cursor on the key, or in a gap inside a nested collection; both describe
      // the value. The target is built before the pop, while `path` still ends with this entry's
      // segment.
      if (!found)
        found = Target{path, &value};
      path.pop_back();
      return found;
    }
    return std::nullopt;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (std::size_t i = 0; i < sequence->items.size(); ++i) {
      const Node& item = sequence->items[i];
      if (!holds(item.loc(), offset))
        continue;
      path.emplace_back().value.emplace<PathSegment::Index>(PathSegment::Index{i});
      auto found = walk_node(item, offset, path);
      if (!found)
        found = Target{path, &item};
      path.pop_back();
      return found;
    }
    return std::nullopt;
  }
  return Target{path, &node};
}

// Keys are joined by dots and indexes are attached without one: key "a", index 0, key "b" gives
// "a[0].b".
std::string path_text(const Path& path) {
  std::string out;
  for (const auto& segment : path) {
    if (const auto* key = std::get_if<PathSegment::Key>(&segment.value)) {
      if (!out.empty())
        out += '.';
      out += key->text;
    } else {
      out += '[';
      out += std::to_string(std::get<PathSegment::Index>(segment.value).index);
      out += ']';
    }
  }
  return out;
}

// Indexes are dropped because every item is looked up in the same `items` schema. The output keeps
// one segment per path step, so segment i still pairs with node i in `resolve_schema_path`.
std::vector<SchemaSegment> build_schema_key_path(const Path& path) {
  std::vector<SchemaSegment> out;
  out.reserve(path.size());
  for (const auto& segment : path) {
    if (const auto* key = std::get_if<PathSegment::Key>(&segment.value))
      out.push_back(SchemaSegment{SchemaSegment::Kind::Property, key->text});
    else
      out.push_back(SchemaSegment{SchemaSegment::Kind::Items, {}});
  }
  return out;
}

namespace {

// More would only repeat what they disagree on.
constexpr std::size_t kMaxCandidates = 20;

// Duplicates are recognised by address, so a schema reached through two branches is kept once.
// Insertion order is kept, which makes the first one found the reference for `agreed`.
void add_candidate(SchemaCandidates& out, const schema::JsonSchema* schema) {
  if (out.size() < kMaxCandidates && std::find(out.begin(), out.end(), schema) == out.end())
    out.push_back(schema);
}

} // namespace

SchemaCandidates resolve_schema_path(const schema::JsonSchema& schema,
                                     std::span<const SchemaSegment> segments,
                                     std::span<const Node* const> nodes) {
  if (segments.empty())
    return {};
  // Works level by level: `current` holds all schemas that may describe the node reached so far,
  // and `next` collects where the segment leads from each. A schema that does not know the segment
  // just drops out; the lookup fails only when none is left.
  SchemaCandidates current{&schema};
  SchemaCandidates next;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const SchemaSegment& segment = segments[i];
    // This is the node the segment is looked up in, not the one it leads to, since branches are
    // judged against the mapping that contains the key.
    const Node* node = i < nodes.size() ? nodes[i] : nullptr;
    const auto* mapping = node != nullptr ? node->get<Node::Mapping>() : nullptr;
    next.clear();
    for (const schema::JsonSchema* at : current) {
      if (segment.kind == SchemaSegment::Kind::Items) {
        if (at->items)
          add_candidate(next, at->items.get());
      } else if (const auto* own = own_property(*at, segment.name)) {
        // A direct property takes precedence, and the branches are searched only when the schema
        // has none of that name.
        add_candidate(next, own);
      } else {
        find_in_branches(*at, segment.name, mapping, next);
      }
    }
    if (next.empty())
      return {};
    std::swap(current, next);
  }
  return current;
}

void find_in_branches(const schema::JsonSchema& schema, std::string_view name,
                      const Node::Mapping* mapping, SchemaCandidates& out) {
  // The first allOf branch with the property answers alone, and anyOf and oneOf are then not
  // consulted.
  if (schema.all_of)
    for (const auto& branch : *schema.all_of)
      if (branch)
        if (const auto* found = own_property(*branch, name)) {
          add_candidate(out, found);
          return;
        }
  auto ruled_out = [&](const schema::JsonSchema& branch) {
    return mapping != nullptr && schema_validation::contradicts(branch, *mapping);
  };
  // anyOf before oneOf, as the first list that has the property answers; within a list every
  // branch the mapping does not rule out, unless it rules out all that have the property.
  for (const auto* branches : {&schema.any_of, &schema.one_of}) {
    if (!*branches)
      continue;
    // Needs its own pass, since whether to filter depends on the whole list. If two branches have
    // "port" and the mapping contradicts one, only the other is added; if it contradicts both,
    // both are added, so a half-written mapping still gets a hover.
    bool any_left = false;
    for (const auto& branch : **branches)
      any_left = any_left || (branch && own_property(*branch, name) && !ruled_out(*branch));
    // `out` may already hold candidates from other schemas of this level, so growth, not
    // emptiness, shows that this list answered.
    const std::size_t before = out.size();
    for (const auto& branch : **branches)
      if (branch)
        if (const auto* found = own_property(*branch, name);
            found && !(any_left && ruled_out(*branch)))
          add_candidate(out, found);
    if (out.size() != before)
      return;
  }
}

std::string escape_for_code_span(std::string_view text) {
  // Two adjacent backticks would not form a code span, so empty text is shown as a single space.
  if (text.empty())
    return "` `";
  const std::string fence(longest_backtick_run(text) + 1, '`');
  // A backtick at an edge would merge with the fence; spaces at both edges would be stripped.
  const bool all_spaces = std::all_of(text.begin(), text.end(), is_space_in_code_span);
  // The padding is the one space per side that Markdown strips again. "`a" becomes "`` `a ``", and
  // " a " gets a second space at each end so that its own survive. Text of spaces alone is not
  // stripped, so padding would lengthen it.
  const bool pad =
      text.front() == '`' || text.back() == '`' ||
      (!all_spaces && is_space_in_code_span(text.front()) && is_space_in_code_span(text.back()));
  std::string out;
  out.reserve(text.size() + 2 * fence.size() + 2);
  out += fence;
  if (pad)
    out += ' ';
  out += text;
  if (pad)
    out += ' ';
  out += fence;
  return out;
}

// Strings appear without quotes or JSON escapes. The default in `schema_section` goes through
// `json::dump` instead and keeps its quotes.
std::string json_value_to_display_string(const json::Value& value) {
  if (value.is_string())
    return value.get_ref<const std::string&>();
  return json::dump(value);
}

} // namespace hover
