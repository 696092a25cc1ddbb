#include "analysis/folding/folding.hpp"

#include <algorithm>

#include "analysis/common/comments.hpp"
#include "analysis/common/extent.hpp"
#include "yaml_parser/ascii.hpp"

namespace analysis::folding {

using yaml_parser::ascii::is_blank_or_break;

namespace {

using yaml_parser::Node;

// Where a node's text starts: at its anchor or tag when one stands before its content.
std::uint32_t node_start(const Node& node) {
  std::uint32_t start = node.loc().start;
  if (const yaml_parser::NodeMeta* meta = node.meta()) {
    if (meta->anchor_loc)
      start = std::min(start, meta->anchor_loc->start);
    if (meta->tag_loc)
      start = std::min(start, meta->tag_loc->start);
  }
  return start;
}

class NodeFolds {
public:
  NodeFolds(std::vector<FoldingRange>& folds, const yaml_parser::LineIndex& index)
      : folds_(folds), index_(index), text_(index.source()) {}

  /// The folds inside `node`, parents before children: one per mapping entry from its key's line
  /// and one per sequence item from its dash's line, each to the last line of its content; the
  /// node itself gets none (its parent's entry or item holds its fold, and a document root is
  /// not folded at all). Returns the node's content end, worked out from its children on the
  /// way back, so the whole walk stays linear.
  std::uint32_t walk(const Node& node) {
    const yaml_parser::Span span = node.loc();
    const auto* mapping = node.get<Node::Mapping>();
    const auto* sequence = node.get<Node::Sequence>();
    if (!mapping && !sequence)
      return common::content_end(node, text_);

    std::uint32_t end = span.start;
    // The content end of `child`; an empty child ends at its indicator.
    const auto child_end = [&](const Node& child, std::uint32_t walked) {
      if (walked <= child.loc().start)
        walked = common::child_content_end(child, span.start, text_);
      return walked;
    };
    // The same for a value or an item, whose indicator (":" or "-") is the first thing at or
    // after `from` (its key's end, its dash): an empty one ends there or at its properties, so
    // comment lines between it and the next entry are not its own and no fold starts on it.
    const auto value_end = [&](const Node& child, std::uint32_t walked, std::uint32_t from) {
      if (walked > child.loc().start)
        return walked;
      return empty_end(child, from);
    };
    if (mapping) {
      for (const auto& [key, value] : mapping->entries) {
        // The entry's fold goes in before the folds inside it (the order the answer is cut in);
        // its end line is known once they are walked. A fold that stays on one line is dropped
        // at the end.
        const std::size_t slot = open(node_start(key));
        // A collection used as a key is no entry's value: it folds from its own start.
        std::uint32_t key_end;
        if (key.is<Node::Mapping>() || key.is<Node::Sequence>()) {
          const std::size_t key_slot = open(node_start(key));
          key_end = child_end(key, walk(key));
          close(key_slot, key_end);
        } else {
          key_end = child_end(key, walk(key));
        }
        const std::uint32_t entry_end = std::max(key_end, value_end(value, walk(value), key_end));
        close(slot, entry_end);
        end = std::max(end, entry_end);
      }
    } else {
      const bool block = sequence->style == yaml_parser::CollectionStyle::Block;
      std::uint32_t previous_end = span.start;
      for (const Node& item : sequence->items) {
        const std::uint32_t item_start = node_start(item);
        const std::uint32_t dash = block ? dash_before(previous_end, item_start) : item_start;
        const std::size_t slot = open(dash);
        const std::uint32_t item_end = value_end(item, walk(item), dash);
        previous_end = std::max(previous_end, item_end);
        close(slot, item_end);
        end = std::max(end, item_end);
      }
    }
    if (end <= span.start)
      end = common::trimmed_end(text_, span);
    return std::clamp(end, span.start, std::max(span.start, span.end));
  }

  /// The 0-based line of the last byte of [start, end), or of `start` when it is empty.
  std::uint32_t last_line(std::uint32_t start, std::uint32_t end) const {
    return common::line_of(index_, end > start ? end - 1 : start);
  }

private:
  // Appends a fold starting on the line of `start`; `close` sets its end.
  std::size_t open(std::uint32_t start) {
    const std::uint32_t line = line_from(cursor_, start);
    cursor_ = line; // folds open in text order: the next one starts here or later
    folds_.push_back({line, 0, std::nullopt});
    return folds_.size() - 1;
  }
  // Ends the fold at `slot` on the line of the last byte before `end` (a fold whose content
  // ends on its first line ends there or before it, and is dropped).
  void close(std::size_t slot, std::uint32_t end) {
    const std::uint32_t start_line = folds_[slot].start_line;
    folds_[slot].end_line = end > 0 ? line_from(start_line, end - 1) : start_line;
  }

  // The "-" of a block sequence item whose text starts at `start`: the first thing after
  // `from` (the previous item's content end, or the sequence's start) that is neither blank nor
  // a comment, since the item's content may stand lines below its dash. When that is no dash (a
  // property of the sequence), the item's own start.
  std::uint32_t dash_before(std::uint32_t from, std::uint32_t start) const {
    const auto end = std::min<std::uint32_t>(start, static_cast<std::uint32_t>(text_.size()));
    for (std::uint32_t i = from; i < end; ++i) {
      const char c = text_[i];
      if (c == '-')
        return i;
      if (c == '#') {
        while (i + 1 < end && text_[i + 1] != '\n')
          ++i;
      } else if (!is_blank_or_break(c)) {
        break;
      }
    }
    return start;
  }

  /// Where an empty value or item ends: after its indicator, the first thing at or after
  /// `from` that is neither blank nor a comment, when that is ":", "-" or "?", and after its
  /// anchor and tag; `from` when neither stands there.
  std::uint32_t empty_end(const Node& child, std::uint32_t from) const {
    std::uint32_t end = from;
    if (const yaml_parser::NodeMeta* meta = child.meta()) {
      if (meta->anchor_loc)
        end = std::max(end, meta->anchor_loc->end);
      if (meta->tag_loc)
        end = std::max(end, meta->tag_loc->end);
    }
    const auto until =
        std::min<std::uint32_t>(child.loc().start, static_cast<std::uint32_t>(text_.size()));
    for (std::uint32_t i = from; i < until; ++i) {
      const char c = text_[i];
      if (is_blank_or_break(c))
        continue;
      if (c == '#' && (i == 0 || is_blank_or_break(text_[i - 1]))) {
        while (i + 1 < until && text_[i + 1] != '\n')
          ++i;
        continue;
      }
      if (c == ':' || c == '-' || c == '?')
        end = std::max(end, i + 1);
      break;
    }
    return end;
  }

  /// The 0-based line of `offset`, searched from `from` on (the line of an offset at or before
  /// it): a gallop, so a nearby line costs a few steps, not a search of the whole table.
  std::uint32_t line_from(std::uint32_t from, std::uint32_t offset) const {
    const auto& breaks = index_.breaks();
    const auto count = static_cast<std::uint32_t>(breaks.size());
    if (from > count || (from > 0 && breaks[from - 1] >= offset))
      return common::line_of(index_, offset); // not at or before the offset after all
    std::uint32_t low = from;
    std::uint32_t step = 1;
    while (low + step <= count && breaks[low + step - 1] < offset) {
      low += step;
      step *= 2;
    }
    const std::uint32_t high = std::min(count, low + step);
    return static_cast<std::uint32_t>(
        std::lower_bound(breaks.begin() + low, breaks.begin() + high, offset) - breaks.begin());
  }

  std::vector<FoldingRange>& folds_;
  const yaml_parser::LineIndex& index_;
  std::string_view text_;
  std::uint32_t cursor_ = 0; ///< the line the last fold opened starts on
};

// Drops folds that stay on one line, and a fold equal to the one before it (an item whose
// first entry spans the item's lines: the editor would show two folds on one line).
void drop_single_lines(std::vector<FoldingRange>& folds, std::size_t from) {
  std::size_t kept = from;
  for (std::size_t i = from; i < folds.size(); ++i) {
    const FoldingRange& fold = folds[i];
    if (fold.end_line <= fold.start_line)
      continue;
    if (kept > from && folds[kept - 1] == fold)
      continue;
    folds[kept++] = fold;
  }
  folds.resize(kept);
}

} // namespace

void collect_node_folds(const Node& node, std::vector<FoldingRange>& folds,
                        const yaml_parser::LineIndex& index) {
  const std::size_t from = folds.size();
  NodeFolds(folds, index).walk(node);
  drop_single_lines(folds, from);
}

void collect_comment_folds(const yaml_parser::LineIndex& index, std::vector<FoldingRange>& folds) {
  const std::vector<yaml_parser::Span> comments = common::comment_spans(index.source());
  std::size_t i = 0;
  while (i < comments.size()) {
    const std::uint32_t first = common::line_of(index, comments[i].start);
    std::uint32_t last = first;
    std::size_t j = i + 1;
    for (; j < comments.size(); ++j) {
      const std::uint32_t line = common::line_of(index, comments[j].start);
      if (line != last + 1)
        break;
      last = line;
    }
    if (last > first)
      folds.push_back({first, last, FoldingRangeKind::Comment});
    i = j;
  }
}

std::vector<FoldingRange> folding_ranges(const std::vector<yaml_parser::Document>& documents,
                                         const yaml_parser::LineIndex& index) {
  std::vector<FoldingRange> folds;
  if (documents.empty())
    return folds;
  if (documents.size() == 1) {
    // No fold for the root: "fold all" would collapse the whole text to one line.
    collect_node_folds(documents.front().root, folds, index);
  } else {
    // Each root is a region, so one document of several can be folded away.
    for (const auto& document : documents) {
      const std::size_t from = folds.size();
      const yaml_parser::Span span = document.root.loc();
      folds.push_back({common::line_of(index, span.start), 0, FoldingRangeKind::Region});
      NodeFolds walker(folds, index);
      folds[from].end_line = walker.last_line(span.start, walker.walk(document.root));
      drop_single_lines(folds, from);
    }
  }
  collect_comment_folds(index, folds);
  return folds;
}

} // namespace analysis::folding
