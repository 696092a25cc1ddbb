#include "analysis/folding/folding.hpp"

#include <algorithm>

#include "analysis/common/comments.hpp"
#include "analysis/common/extent.hpp"

namespace analysis::folding {

namespace {

using yaml_parser::Node;

class NodeFolds {
public:
  NodeFolds(std::vector<FoldingRange>& folds, const yaml_parser::LineIndex& index)
      : folds_(folds), index_(index), text_(index.source()) {}

  /// Folds of `node` (itself included when `fold_self`), parents before children. Returns the
  /// node's content end, worked out from its children on the way back, so the whole walk stays
  /// linear.
  std::uint32_t walk(const Node& node, bool fold_self) {
    const yaml_parser::Span span = node.loc();
    const auto* mapping = node.get<Node::Mapping>();
    const auto* sequence = node.get<Node::Sequence>();
    if (!mapping && !sequence)
      return common::content_end(node, text_);

    // The fold goes in before the children's (the order the answer is cut in); its end line is
    // known once they are walked. A fold that stays on one line is dropped at the end.
    const std::size_t slot = folds_.size();
    const std::uint32_t start_line = line_from(cursor_, span.start);
    cursor_ = start_line; // nodes come in text order: the next one starts here or later
    if (fold_self)
      folds_.push_back({start_line, 0, std::nullopt});
    std::uint32_t end = span.start;
    const auto take = [&](const Node& child) {
      std::uint32_t child_end = walk(child, true);
      if (child_end <= child.loc().start) // empty: ends at its indicator
        child_end = common::child_content_end(child, span.start, text_);
      end = std::max(end, child_end);
    };
    if (mapping) {
      for (const auto& [key, value] : mapping->entries) {
        take(key);
        take(value);
      }
    } else {
      for (const Node& item : sequence->items)
        take(item);
    }
    if (end <= span.start)
      end = common::trimmed_end(text_, span);
    end = std::clamp(end, span.start, std::max(span.start, span.end));
    if (fold_self)
      folds_[slot].end_line = line_from(start_line, end > span.start ? end - 1 : span.start);
    return end;
  }

  /// The 0-based line of the last byte of [start, end), or of `start` when it is empty.
  std::uint32_t last_line(std::uint32_t start, std::uint32_t end) const {
    return common::line_of(index_, end > start ? end - 1 : start);
  }

private:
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
  std::uint32_t cursor_ = 0; ///< the line the last node walked starts on
};

void drop_single_lines(std::vector<FoldingRange>& folds, std::size_t from) {
  folds.erase(std::remove_if(folds.begin() + static_cast<std::ptrdiff_t>(from), folds.end(),
                             [](const FoldingRange& f) { return f.end_line <= f.start_line; }),
              folds.end());
}

} // namespace

void collect_node_folds(const Node& node, std::vector<FoldingRange>& folds,
                        const yaml_parser::LineIndex& index) {
  const std::size_t from = folds.size();
  NodeFolds(folds, index).walk(node, true);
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
    collect_node_folds(documents.front().root, folds, index);
  } else {
    // Each root is a region; the root itself gets no fold of its own, its children do.
    for (const auto& document : documents) {
      const std::size_t from = folds.size();
      const yaml_parser::Span span = document.root.loc();
      folds.push_back({common::line_of(index, span.start), 0, FoldingRangeKind::Region});
      NodeFolds walker(folds, index);
      folds[from].end_line = walker.last_line(span.start, walker.walk(document.root, false));
      drop_single_lines(folds, from);
    }
  }
  collect_comment_folds(index, folds);
  return folds;
}

} // namespace analysis::folding
