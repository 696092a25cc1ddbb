/*
 * Offers a text edit as a code action only after the edited text has been parsed again and
 * compared with the context's documents. A scalar fix starts in `rewritten`, which builds the node
 * to print; `replace_scalar` prints it and describes the expected change, and `checked_action`
 * splices, reloads and compares. The expected change is made on a copy of the documents, where
 * child indices recorded in the original tree find the same node again. Nothing is kept between
 * calls, and a refused edit comes back as `std::nullopt`.
 */
#include "editing/code_actions/support.hpp"

#include <algorithm>
#include <vector>

#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/same_data.hpp"
#include "yaml_parser/loader.hpp"

namespace editing::code_actions::support {

namespace {

using yaml_parser::Node;

// Calls `visit` on the node before its children; the first true unwinds the whole recursion, so no
// later node is visited.
bool walk_node(const Node& node, const Place& place,
               const std::function<bool(const Node&, const Place&)>& visit) {
  if (visit(node, place))
    return true;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    // The flag describes the children, not the collection itself: in "a: [b]" the sequence is
    // visited with `in_flow` false and b with true.
    const bool flow = place.in_flow || mapping->style == yaml_parser::CollectionStyle::Flow;
    for (const auto& [key, value] : mapping->entries) {
      if (walk_node(key, Place{Place::Key, &node, nullptr, flow}, visit) ||
          walk_node(value, Place{Place::Value, &node, &key, flow}, visit))
        return true;
    }
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    const bool flow = place.in_flow || sequence->style == yaml_parser::CollectionStyle::Flow;
    for (const auto& item : sequence->items)
      if (walk_node(item, Place{Place::Item, &node, nullptr, flow}, visit))
        return true;
  }
  return false;
}

/// The path from `root` to `target` as child indices (a mapping's key 2i, its value 2i + 1).
bool path_to(const Node& root, const Node* target, std::vector<std::size_t>& path) {
  // Nodes are matched by address, so `target` must point into this very tree; an equal scalar
  // elsewhere is no match. A match at the root leaves the path empty.
  if (&root == target)
    return true;
  if (const auto* mapping = root.get<Node::Mapping>()) {
    for (std::size_t i = 0; i < mapping->entries.size(); ++i) {
      path.push_back(2 * i);
      if (path_to(mapping->entries[i].first, target, path))
        return true;
      // The value takes over the key's slot, so the path keeps one step per level: the second
      // entry (i = 1) has key 2 and value 3.
      path.back() = 2 * i + 1;
      if (path_to(mapping->entries[i].second, target, path))
        return true;
      path.pop_back();
    }
  } else if (const auto* sequence = root.get<Node::Sequence>()) {
    for (std::size_t i = 0; i < sequence->items.size(); ++i) {
      path.push_back(i);
      if (path_to(sequence->items[i], target, path))
        return true;
      path.pop_back();
    }
  }
  return false;
}

// Undoes `path_to` on a tree of the same shape: in a mapping, step 3 gives entry 3 / 2 = 1 and,
// being odd, its value. Null when a step is out of range or leads below a node without children.
Node* follow(Node& root, const std::vector<std::size_t>& path) {
  Node* at = &root;
  for (std::size_t step : path) {
    if (auto* mapping = at->get<Node::Mapping>()) {
      if (step / 2 >= mapping->entries.size())
        return nullptr;
      auto& entry = mapping->entries[step / 2];
      at = step % 2 == 0 ? &entry.first : &entry.second;
    } else if (auto* sequence = at->get<Node::Sequence>()) {
      if (step >= sequence->items.size())
        return nullptr;
      at = &sequence->items[step];
    } else {
      return nullptr;
    }
  }
  return at;
}

bool keeps_data(const Context& context, const std::vector<yaml_parser::Document>& reloaded,
                const Expectation& expect) {
  const auto& documents = context.documents();
  // Without a target, `change` is never called, even if it is set.
  if (expect.target == nullptr)
    return formatter::same_data(documents, reloaded);
  for (std::size_t d = 0; d < documents.size(); ++d) {
    std::vector<std::size_t> path;
    if (!path_to(documents[d].root, expect.target, path))
      continue;
    // All documents are copied, not just the one holding the target, so an unintended change in
    // any other document also fails the comparison.
    std::vector<yaml_parser::Document> expected = documents;
    Node* node = follow(expected[d].root, path);
    if (node == nullptr)
      return false;
    // Calling an empty `std::function` would throw; a target without a change is compared as it
    // stands.
    if (expect.change)
      expect.change(*node);
    return formatter::same_data(expected, reloaded);
  }
  // The target lies in none of the context's documents, so the edit is refused.
  return false;
}

} // namespace

bool walk(const std::vector<yaml_parser::Document>& documents,
          const std::function<bool(const Node&, const Place&)>& visit) {
  for (const auto& document : documents)
    if (walk_node(document.root, Place{}, visit))
      return true;
  return false;
}

void clear_properties(Node& node) {
  auto* meta = node.meta();
  if (meta == nullptr)
    return;
  meta->anchor.reset();
  meta->anchor_loc.reset();
  meta->tag_loc.reset();
  if (meta->all_absent())
    node.set_meta({});
}

std::uint32_t line_of(const yaml_parser::LineIndex& index, std::uint32_t offset) {
  return index.line_column(offset).first - 1;
}

// With a line starting at byte 10, offset 14 gives 4. The comparison keeps the unsigned
// subtraction from wrapping.
std::uint32_t byte_column(const yaml_parser::LineIndex& index, std::uint32_t offset) {
  const std::uint32_t start = index.line_start(line_of(index, offset));
  return offset >= start ? offset - start : 0;
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::optional<CodeAction> checked_action(const Context& context, std::string title,
                                         std::string_view kind,
                                         const lsp_types::Diagnostic* diagnostic,
                                         std::uint32_t start, std::uint32_t end,
                                         std::string new_text, const Expectation& expect) {
  // The range tests below run before `substr`, which would throw on a start past the end, and
  // before the unsigned size arithmetic: replacing [2, 5) of 10 bytes by 4 reserves 10 - 3 + 4 =
  // 11.
  const std::string_view text = context.text();
  // An edit that changes nothing is no action.
  if (start > end || end > text.size() || text.substr(start, end - start) == new_text)
    return std::nullopt;
  std::string edited;
  edited.reserve(text.size() - (end - start) + new_text.size());
  edited.append(text.substr(0, start));
  edited.append(new_text);
  edited.append(text.substr(end));
  auto reloaded = yaml_parser::loader::load(edited);
  if (!reloaded || !keeps_data(context, *reloaded, expect))
    return std::nullopt;
  if (expect.keep_comments) {
    // Comments are compared regardless of their order, so an edit may move one but not lose, add
    // or alter one.
    const auto before = formatter::comment_multiset(text, context.comments());
    const auto after =
        formatter::comment_multiset(edited, formatter::scan_comments(edited, *reloaded));
    if (before != after)
      return std::nullopt;
  }
  std::optional<std::vector<lsp_types::Diagnostic>> fixed;
  if (diagnostic != nullptr)
    fixed = std::vector<lsp_types::Diagnostic>{*diagnostic};
  return make_action(std::move(title), context.uri(), {TextEdit{{start, end}, std::move(new_text)}},
                     kind, std::move(fixed));
}

/// A copy of `scalar` with a new value, style and resolved tag, properties cleared.
Node rewritten(const Node& scalar, std::string_view value, yaml_parser::ScalarStyle style,
               const std::string_view& tag) {
  // `scalar` must hold a scalar, since the result of `get` is dereferenced unchecked; working on a
  // copy leaves the original tree as it was.
  Node copy = scalar;
  auto& s = *copy.get<Node::Scalar>();
  s.value = value;
  s.style = style;
  s.set_tag(yaml_parser::TagText::fixed(tag));
  clear_properties(copy);
  return copy;
}

/// The action that replaces `target`'s span with `replacement` printed, expecting the reloaded
/// scalar to hold `replacement`'s value and tag.
std::optional<CodeAction> replace_scalar(const Context& context, const Node& target,
                                         const Node& replacement, std::string title,
                                         const lsp_types::Diagnostic* diagnostic,
                                         const YamlFormatOptions& options) {
  const yaml_parser::Span span = target.loc();
  std::string new_text =
      formatter::format_subtree(replacement, options, byte_column(context.index(), span.start));
  if (blank(new_text))
    return std::nullopt;
  const auto* wanted = replacement.get<Node::Scalar>();
  Expectation expect;
  expect.target = &target;
  // Captures a pointer into `replacement`, which is enough because `checked_action` runs the
  // change before it returns.
  expect.change = [wanted](Node& node) {
    auto& s = *node.get<Node::Scalar>();
    s.value = wanted->value;
    s.set_tag(wanted->tag().to_tag_text());
  };
  // `keep_comments` keeps its default of true, so a replacement that would swallow a comment
  // within the span is refused.
  return checked_action(context, std::move(title), kind_quickfix, diagnostic, span.start, span.end,
                        std::move(new_text), expect);
}

} // namespace editing::code_actions::support
