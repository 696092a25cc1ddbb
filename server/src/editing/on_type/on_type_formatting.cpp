#include "editing/on_type/on_type_formatting.hpp"

#include <algorithm>

namespace editing::on_type_formatting {

namespace {

using yaml_parser::LineIndex;
using yaml_parser::Node;

// Trees this deep are cut off by the loader long before the stack could be at risk; the guard
// keeps a hand-built tree from recursing without bound all the same.
constexpr int max_depth = 1000;

struct Where {
  std::uint32_t line;   // 1-based
  std::uint32_t column; // characters
};

Where where(const Node& node, const LineIndex& index) {
  auto [line, column] = index.line_column(node.loc().start);
  return {line, static_cast<std::uint32_t>(std::min<std::size_t>(column, UINT32_MAX))};
}

bool is_block_scalar(const Node& node) {
  const auto* scalar = node.get<Node::Scalar>();
  return scalar && scalar->style.is_block();
}

bool is_flow_collection(const Node& node) {
  if (const auto* mapping = node.get<Node::Mapping>())
    return mapping->style == yaml_parser::CollectionStyle::Flow;
  if (const auto* sequence = node.get<Node::Sequence>())
    return sequence->style == yaml_parser::CollectionStyle::Flow;
  return false;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r") == text.npos; }

/// The text of 1-based line `line`, without its break.
std::string_view line_text(const LineIndex& index, std::uint32_t line) {
  const std::uint32_t start = index.line_start(line - 1);
  return index.source().substr(start, index.line_end(line - 1) - start);
}

/// Where the content of a block scalar that already has content lines stands: its first and
/// last lines (1-based) holding more than spaces at or past the content's column, and that
/// column.
struct BlockContent {
  std::uint32_t first_line;
  std::uint32_t last_line;
  std::uint32_t column;
};

/// Whether a line of a block scalar holds nothing but spaces. A tab is no blank there: a line of
/// spaces and tabs that reaches the content's column is content, and the loader then takes the
/// column from the scalar's parent, not from that line's spaces.
bool spaces_only(std::string_view text) { return text.find_first_not_of(" \r") == text.npos; }

/// The column is read off the first content line: the source line whose text past its column
/// is the value's first line that holds anything (leading empty lines are empty in the value;
/// a folded first line may go on after a space). Its leading spaces less those the value keeps
/// give the column, whether the loader found it on that line, under an indentation indicator
/// or from the parent, where the line may be spaces and tabs only. An empty line before the
/// content that looks like it can only give a smaller column, never one whose spaces would
/// join the value. `std::nullopt` for a block scalar without content. O(lines of the scalar).
std::optional<BlockContent> block_content(const Node& node, const LineIndex& index) {
  const auto* scalar = node.get<Node::Scalar>();
  const std::string_view value = scalar->value.view();
  std::string_view first;
  for (std::size_t at = 0; at < value.size() && first.empty();) {
    const std::size_t next = std::min(value.find('\n', at), value.size());
    first = value.substr(at, next - at);
    at = next + 1;
  }
  if (first.empty())
    return std::nullopt;
  const std::size_t kept = std::min(first.find_first_not_of(' '), first.size());
  const bool folded = scalar->style.kind == yaml_parser::ScalarStyle::Folded;
  const std::uint32_t end = node.loc().end;
  std::optional<BlockContent> found;
  // The header's 1-based line number is the 0-based number of the line after it.
  for (std::uint32_t line = where(node, index).line;
       line < index.line_count() && index.line_start(line) < end; ++line) {
    std::string_view text = line_text(index, line + 1);
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
    if (found) {
      if (lead >= found->column && !spaces_only(text))
        found->last_line = line + 1;
      continue;
    }
    if (lead < kept)
      continue;
    const std::string_view rest = text.substr(lead - kept);
    if (rest.empty() || !first.starts_with(rest) ||
        (rest.size() < first.size() && !(folded && first[rest.size()] == ' ')))
      continue;
    found = BlockContent{line + 1, line + 1, static_cast<std::uint32_t>(lead - kept)};
  }
  return found;
}

/// The new line after a block scalar's header: the column of the content it already has, else
/// one unit deeper than the node the scalar belongs to.
std::uint32_t after_block_header(const Node& scalar, std::uint32_t owner_column, std::uint32_t unit,
                                 const LineIndex& index) {
  if (auto content = block_content(scalar, index))
    return content->column;
  return owner_column + unit;
}

std::optional<std::uint32_t> indent_of(const Node& node, std::uint32_t line, std::uint32_t unit,
                                       const LineIndex& index, int depth) {
  if (depth > max_depth)
    return std::nullopt;
  // A flow collection that opens and closes on the line says nothing about the next one: the
  // key or item that holds it decides, as for a scalar.
  if (is_flow_collection(node) && where(node, index).line == line &&
      index.line_column(node.loc().end).first == line)
    return std::nullopt;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      const Where k = where(key, index);
      const std::uint32_t v = where(value, index).line;
      if (k.line == line && v == line) {
        if (is_block_scalar(value))
          return after_block_header(value, k.column, unit, index);
        if (auto inner = indent_of(value, line, unit, index, depth + 1))
          return inner;
        return k.column;
      }
      if (k.line == line && v > line)
        return k.column + unit;
      if (k.line < line && line < v)
        return k.column + unit;
      if (v <= line)
        if (auto inner = indent_of(value, line, unit, index, depth + 1))
          return inner;
    }
    return std::nullopt;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    const std::uint32_t column = where(node, index).column;
    for (const auto& item : sequence->items) {
      if (where(item, index).line == line) {
        // The item's own content decides, as it would at the top level: a mapping continues at
        // its keys, an inner sequence at its items, a block scalar at its content.
        if (is_block_scalar(item))
          return after_block_header(item, column, unit, index);
        if (auto inner = indent_of(item, line, unit, index, depth + 1))
          return inner;
        return column;
      }
      if (auto inner = indent_of(item, line, unit, index, depth + 1))
        return inner;
    }
  }
  return std::nullopt;
}

/// The column of a block collection's entries.
std::uint32_t entries_column(const Node& node, const LineIndex& index) {
  if (const auto* mapping = node.get<Node::Mapping>(); mapping && !mapping->entries.empty())
    return where(mapping->entries.front().first, index).column;
  return where(node, index).column;
}

/// After the blank 1-based line `blank_line`: the column of the innermost block whose content
/// stands on both sides of the cursor's line (the one after `blank_line`). With `open_end`
/// nothing follows the node in the text's structure, so the last block open above the cursor
/// counts as well: it may go on where the cursor is.
std::optional<std::uint32_t> enclosing_block(const Node& node, std::uint32_t blank_line,
                                             bool open_end, const LineIndex& index, int depth) {
  if (depth > max_depth || is_flow_collection(node))
    return std::nullopt;
  if (is_block_scalar(node)) {
    if (where(node, index).line >= blank_line)
      return std::nullopt;
    const auto content = block_content(node, index);
    if (content &&
        (content->last_line > blank_line || (open_end && content->first_line < blank_line)))
      return content->column;
    return std::nullopt;
  }
  // The last entry that starts above the blank line, and whether another follows it.
  const Node* last_above = nullptr;
  bool followed = false;
  auto visit = [&](const Node& start, const Node& content) {
    if (where(start, index).line < blank_line) {
      last_above = &content;
      followed = false;
    } else if (last_above) {
      followed = true;
    }
  };
  if (const auto* mapping = node.get<Node::Mapping>())
    for (const auto& [key, value] : mapping->entries)
      visit(key, value);
  else if (const auto* sequence = node.get<Node::Sequence>())
    for (const auto& item : sequence->items)
      visit(item, item);
  if (!last_above)
    return std::nullopt;
  if (auto inner =
          enclosing_block(*last_above, blank_line, open_end && !followed, index, depth + 1))
    return inner;
  if (followed || open_end)
    return entries_column(node, index);
  return std::nullopt;
}

/// The last node in document order that starts on a 1-based line up to `line`: the last entry
/// or item that starts there, descended into. A block scalar whose content or trailing blank
/// lines hold the cursor is this node, since nothing can start inside it.
const Node* last_node_from(const Node& node, std::uint32_t line, const LineIndex& index,
                           int depth) {
  if (depth > max_depth)
    return nullptr;
  const Node* next = nullptr;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      if (where(key, index).line > line)
        break;
      next = where(value, index).line <= line ? &value : &key;
    }
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items) {
      if (where(item, index).line > line)
        break;
      next = &item;
    }
  }
  if (next == nullptr)
    return &node;
  return last_node_from(*next, line, index, depth + 1);
}

/// For a block scalar without content lines whose header gives an indentation indicator: the
/// header line's indentation plus the indicator, which is never deeper than the content's
/// column (the scalar's parent stands at or right of that indentation). Spaces beyond the
/// content's column on an empty line would be the value's own.
std::optional<std::uint32_t> indicated_column(const Node& scalar, const LineIndex& index) {
  const std::string_view source = index.source();
  const std::uint32_t header_line = where(scalar, index).line - 1;
  const std::uint32_t line_start = index.line_start(header_line);
  const std::string_view header =
      source.substr(scalar.loc().start, index.line_end(header_line) - scalar.loc().start);
  const std::size_t indicator = header.find_first_of("|>");
  if (indicator == header.npos)
    return std::nullopt;
  for (std::size_t at = indicator + 1; at < header.size() && at < indicator + 3; ++at) {
    if (header[at] >= '1' && header[at] <= '9') {
      const std::string_view line = source.substr(line_start);
      const std::size_t leading = std::min(line.find_first_not_of(' '), line.size());
      return static_cast<std::uint32_t>(leading) + static_cast<std::uint32_t>(header[at] - '0');
    }
  }
  return std::nullopt;
}

/// When the cursor's line (1-based `line` + 1) lies in a block scalar's content or in the blank
/// lines after it, the column of that content: spaces beyond it would become part of the value,
/// or make a leading empty line too deep to load.
std::optional<std::uint32_t> block_scalar_limit(const Node& root, std::uint32_t line,
                                                const LineIndex& index) {
  const Node* last = last_node_from(root, line, index, 0);
  if (last == nullptr || !is_block_scalar(*last) || where(*last, index).line > line)
    return std::nullopt;
  const auto content = block_content(*last, index);
  if (!content)
    return indicated_column(*last, index);
  for (std::uint32_t between = content->last_line + 1; between <= line; ++between)
    if (!blank(line_text(index, between)))
      return std::nullopt;
  return content->column;
}

} // namespace

std::optional<std::uint32_t> node_indent(const Node& node, std::uint32_t line, std::uint32_t unit,
                                         const LineIndex& index) {
  return indent_of(node, line, unit, index, 0);
}

std::vector<TextEdit> format_on_type(const LineIndex& text,
                                     std::span<const yaml_parser::Document> documents,
                                     std::uint32_t cursor, std::string_view ch,
                                     std::uint32_t tab_size) {
  if (ch != "\n" || cursor > text.source().size())
    return {};
  // The cursor's 0-based line, which as a 1-based number names the line above it.
  const std::uint32_t line = text.line_column(cursor).first - 1;
  if (line == 0)
    return {};
  // Only spaces before the cursor are the editor's indentation; anything else is the user's
  // text, which an indentation edit must never delete (a tab too: it may separate the parts of
  // a flow collection or of a scalar's continuation, where YAML allows it).
  const std::uint32_t line_start = text.line_start(line);
  if (text.source().substr(line_start, cursor - line_start).find_first_not_of(' ') !=
      std::string_view::npos)
    return {};
  const std::uint32_t unit = tab_size == 0 ? 2 : std::min(tab_size, max_unit);
  std::optional<std::uint32_t> limit;
  for (const auto& document : documents)
    if (where(document.root, document.line_index()).line <= line)
      limit = block_scalar_limit(document.root, line, document.line_index());
  auto edit = [&](std::uint32_t indent) {
    if (limit)
      indent = std::min(indent, *limit);
    return std::vector<TextEdit>{TextEdit{{line_start, cursor}, std::string(indent, ' ')}};
  };
  for (const auto& document : documents)
    if (auto indent = node_indent(document.root, line, unit, document.line_index()))
      return edit(*indent);
  if (!blank(line_text(text, line)))
    return {};
  // After a blank line: the block the cursor stands in, within the document that holds it.
  const yaml_parser::Document* holder = nullptr;
  for (const auto& document : documents)
    if (where(document.root, document.line_index()).line < line)
      holder = &document;
  if (holder)
    if (auto indent = enclosing_block(holder->root, line, true, holder->line_index(), 0))
      return edit(*indent);
  return {};
}

} // namespace editing::on_type_formatting
