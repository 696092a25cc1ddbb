// An outside view of what the formatter promises, for the property tests and the format fuzz
// target: a text's data and comments read through the parser's public event stream alone, with
// plain scalars resolved here by the core schema's own patterns, and the YAML 1.1 readings that
// common tools still apply. It shares no code with the formatter (neither its comment scanner
// nor its data comparison nor its checks), so a fault there cannot hide a fault here.
#pragma once

#include "yaml_parser/events.hpp"
#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace editing::formatter::independent {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------------------------
// Scalar resolution, written from the schemas' patterns rather than taken from the parser.

namespace detail {

inline bool all_of(std::string_view s, bool (*pred)(char)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_octal(char c) { return c >= '0' && c <= '7'; }
inline bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_digit_(char c) { return is_digit(c) || c == '_'; }
inline bool is_octal_(char c) { return is_octal(c) || c == '_'; }
inline bool is_hex_(char c) { return is_hex(c) || c == '_'; }
inline bool is_binary_(char c) { return c == '0' || c == '1' || c == '_'; }

inline std::string_view unsign(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+'))
    s.remove_prefix(1);
  return s;
}
inline bool one_of(std::string_view s, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

/// `[eE][-+]?[0-9]+` (the sign optional when `sign_optional`) over the whole text.
inline bool exponent(std::string_view s, bool sign_optional) {
  if (s.empty() || (s[0] != 'e' && s[0] != 'E'))
    return false;
  s.remove_prefix(1);
  if (!s.empty() && (s[0] == '-' || s[0] == '+'))
    s.remove_prefix(1);
  else if (!sign_optional)
    return false;
  return all_of(s, is_digit);
}

/// YAML 1.1 sexagesimal tail: `(:[0-5]?[0-9])+` over the whole text.
inline bool sexagesimal_tail(std::string_view s) {
  if (s.empty())
    return false;
  while (!s.empty()) {
    if (s[0] != ':')
      return false;
    s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && n < 2 && is_digit(s[n]))
      ++n;
    if (n == 0 || (n == 2 && s[0] > '5'))
      return false;
    s.remove_prefix(n);
  }
  return true;
}

} // namespace detail

inline constexpr std::string_view kStr = "tag:yaml.org,2002:str";
inline constexpr std::string_view kInt = "tag:yaml.org,2002:int";
inline constexpr std::string_view kFloat = "tag:yaml.org,2002:float";
inline constexpr std::string_view kBool = "tag:yaml.org,2002:bool";
inline constexpr std::string_view kNull = "tag:yaml.org,2002:null";
inline constexpr std::string_view kSeq = "tag:yaml.org,2002:seq";
inline constexpr std::string_view kMap = "tag:yaml.org,2002:map";

/// The YAML 1.2 core schema's tag for a plain, untagged scalar. Integers follow the schema's
/// own pattern `[-+]?[0-9]+`, leading zeros included: readers that follow it see 007 as 7.
inline std::string_view core_tag(std::string_view s) {
  using namespace detail;
  if (one_of(s, {"", "~", "null", "Null", "NULL"}))
    return kNull;
  if (one_of(s, {"true", "True", "TRUE", "false", "False", "FALSE"}))
    return kBool;
  if (all_of(unsign(s), is_digit))
    return kInt;
  if (s.size() > 2 && s[0] == '0' && s[1] == 'o' && all_of(s.substr(2), is_octal))
    return kInt;
  if (s.size() > 2 && s[0] == '0' && s[1] == 'x' && all_of(s.substr(2), is_hex))
    return kInt;
  if (one_of(s, {".nan", ".NaN", ".NAN"}))
    return kFloat;
  const std::string_view u = unsign(s);
  if (one_of(u, {".inf", ".Inf", ".INF"}))
    return kFloat;
  // [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
  std::size_t i = 0;
  while (i < u.size() && is_digit(u[i]))
    ++i;
  const std::size_t int_digits = i;
  std::size_t frac_digits = 0;
  bool dot = false;
  if (i < u.size() && u[i] == '.') {
    dot = true;
    ++i;
    while (i < u.size() && is_digit(u[i]))
      ++i, ++frac_digits;
  }
  if (int_digits == 0 && frac_digits == 0)
    return kStr;
  if (i == u.size())
    return dot ? kFloat : kInt;
  return exponent(u.substr(i), true) ? kFloat : kStr;
}

/// True when a YAML 1.1 reader (PyYAML, Go's yaml.v2, SnakeYAML, libyaml-based tools) reads
/// this plain text as something other than a string: a boolean (y/n/yes/no/on/off in their case
/// forms), null, an int (binary, 0-octal, "_" separators, sexagesimal), a float ("_", ".5",
/// sexagesimal, ".inf"), a timestamp or date, or the merge key "<<" and value key "=".
inline bool yaml11_not_string(std::string_view s) {
  using namespace detail;
  if (one_of(s, {"y",    "Y",    "yes",  "Yes",   "YES",   "n",     "N",    "no", "No", "NO",
                 "true", "True", "TRUE", "false", "False", "FALSE", "on",   "On", "ON", "off",
                 "Off",  "OFF",  "",     "~",     "null",  "Null",  "NULL", "<<", "="}))
    return true;
  const std::string_view u = unsign(s);
  // Ints: 0b..., 0..., decimal, 0x..., sexagesimal.
  if (u.size() > 2 && u[0] == '0' && u[1] == 'b' && all_of(u.substr(2), is_binary_))
    return true;
  if (u.size() > 1 && u[0] == '0' && all_of(u.substr(1), is_octal_))
    return true;
  if (u == "0" || (!u.empty() && u[0] >= '1' && u[0] <= '9' && all_of(u, is_digit_)))
    return true;
  if (u.size() > 2 && u[0] == '0' && u[1] == 'x' && all_of(u.substr(2), is_hex_))
    return true;
  if (!u.empty() && u[0] >= '1' && u[0] <= '9') {
    std::size_t i = 0;
    while (i < u.size() && is_digit_(u[i]))
      ++i;
    const std::string_view tail = u.substr(i);
    if (sexagesimal_tail(tail))
      return true;
    // Sexagesimal float: [-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\.[0-9_]*
    if (const auto dot = tail.find('.');
        dot != std::string_view::npos && dot > 0 && sexagesimal_tail(tail.substr(0, dot)) &&
        (dot + 1 == tail.size() || all_of(tail.substr(dot + 1), is_digit_)))
      return true;
  }
  // Floats: [-+]?([0-9][0-9_]*)?\.[0-9_]*([eE][-+]?[0-9]+)?, with at least one digit.
  {
    std::size_t i = 0;
    while (i < u.size() && is_digit_(u[i]))
      ++i;
    const bool lead = i > 0 && is_digit(u[0]);
    if ((lead || i == 0) && i < u.size() && u[i] == '.') {
      std::size_t j = i + 1;
      while (j < u.size() && is_digit_(u[j]))
        ++j;
      const bool digits = lead || (j > i + 1 && is_digit(u[i + 1]));
      if (digits && (j == u.size() || exponent(u.substr(j), true)))
        return true;
    }
  }
  if (one_of(u, {".inf", ".Inf", ".INF"}) || one_of(s, {".nan", ".NaN", ".NAN"}))
    return true;
  // Timestamps, matched whole as the readers' patterns are: YYYY-M?M-D?D, or that followed by
  // "T", "t" or blanks, H?H:MM:SS, a fraction, and blanks and "Z" or an offset +H?H(:MM)?.
  // Text after a complete timestamp makes the whole a string again.
  {
    std::size_t i = 0;
    auto digits = [&](std::size_t min, std::size_t max) {
      std::size_t n = 0;
      while (i < s.size() && n < max && is_digit(s[i]))
        ++i, ++n;
      return n >= min;
    };
    auto literal = [&](char c) {
      if (i < s.size() && s[i] == c) {
        ++i;
        return true;
      }
      return false;
    };
    auto blanks = [&] {
      std::size_t n = 0;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i, ++n;
      return n;
    };
    if (digits(4, 4) && literal('-') && digits(1, 2) && literal('-') && digits(1, 2)) {
      if (i == s.size())
        return true;
      if (!(literal('T') || literal('t') || blanks() > 0))
        return false;
      if (!(digits(1, 2) && literal(':') && digits(2, 2) && literal(':') && digits(2, 2)))
        return false;
      if (literal('.'))
        digits(0, s.size());
      blanks();
      if (literal('Z')) {
      } else if (literal('+') || literal('-')) {
        if (!digits(1, 2))
          return false;
        if (literal(':') && !digits(2, 2))
          return false;
      }
      return i == s.size();
    }
  }
  return false;
}

/// The characters a plain scalar may not start with in some common reader (the YAML
/// indicators; "-", "?" and ":" followed by a non-blank are legal YAML 1.2 but refused or read
/// otherwise by libyaml-family readers in flow collections).
inline bool starts_with_indicator(std::string_view s) {
  return !s.empty() &&
         std::string_view("!\"#%&'*-:<=>?@[]`{|}").find(s[0]) != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// A text read as a tree of its own.

struct Node {
  enum Kind : std::uint8_t { Scalar, Sequence, Mapping, Alias };
  Kind kind = Scalar;
  std::string tag;   ///< resolved: explicit tag, or the core schema's for an untagged node
  std::string value; ///< scalar value; alias name
  bool anchored = false;
  bool plain = false;                  ///< a scalar written plain
  bool tagged = false;                 ///< an explicit tag (also "!") was written
  std::uint32_t target = kNone;        ///< alias: the node it refers to
  std::vector<std::uint32_t> children; ///< mapping: key, value, key, value, ...
};

struct Reading {
  std::string error;                 ///< empty when the whole stream was read
  std::vector<Node> nodes;           ///< every node; children refer by index
  std::vector<std::uint32_t> roots;  ///< one per document
  std::vector<std::string> comments; ///< texts after "#", trailing blanks removed, sorted
  bool ok() const { return error.empty(); }
};

/// Where the comments of `text` stand, in text order: a "#" at the start of a line, after a
/// blank or after a byte-order mark, outside `values` (the spans of quoted scalars and block
/// scalar contents, sorted; plain scalars never hold such a "#"), runs to the end of its line.
/// The event stream's own comment events are not used: they leave out some places (a block
/// scalar's header, a directive's line).
inline std::vector<yaml_parser::Span> comment_spans(std::string_view text,
                                                    const std::vector<yaml_parser::Span>& values) {
  std::vector<yaml_parser::Span> out;
  std::size_t v = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#')
      continue;
    while (v < values.size() && values[v].end <= i)
      ++v;
    if (v < values.size() && values[v].start <= i) {
      i = values[v].end - 1;
      continue;
    }
    const char before = i == 0 ? '\n' : text[i - 1];
    const bool after_mark = i >= 3 && text.substr(i - 3, 3) == "\xEF\xBB\xBF";
    if (before != ' ' && before != '\t' && before != '\n' && before != '\r' && !after_mark)
      continue;
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos)
      end = text.size();
    out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end)});
    i = end == text.size() ? end : end - 1;
  }
  return out;
}

/// The texts after "#" of the comments, trailing blanks removed, sorted.
inline std::vector<std::string> comment_texts(std::string_view text,
                                              const std::vector<yaml_parser::Span>& spans) {
  std::vector<std::string> out;
  for (const auto& span : spans) {
    std::string_view t = text.substr(span.start + 1, span.end - span.start - 1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
      t.remove_suffix(1);
    out.emplace_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// Spans of the quoted scalars (quote to quote) and of the block scalars' contents (after the
/// header's line), sorted: where a "#" or a blank belongs to a value.
inline std::vector<yaml_parser::Span> value_spans(std::string_view text) {
  using namespace yaml_parser;
  std::vector<Span> out;
  EventStream stream(text);
  while (auto item = stream.next()) {
    if (std::holds_alternative<Error>(*item))
      break;
    const auto& [event, span] = std::get<EventItem>(*item);
    const auto* s = event.get<Event::Scalar>();
    if (s == nullptr || s->style.kind == ScalarStyle::Plain)
      continue;
    Span inside = span;
    if (s->style.is_block()) {
      const auto eol = text.find_first_of("\r\n", span.start);
      inside.start = eol == std::string_view::npos || eol > span.end
                         ? span.end
                         : static_cast<std::uint32_t>(eol);
    } else {
      // A multi-line scalar's span runs on to the next node, over a comment after the closing
      // quote: the value ends at that quote, found here ('' and \" do not close).
      const char quote = s->style.kind == ScalarStyle::SingleQuoted ? '\'' : '"';
      std::size_t i = text.find(quote, span.start);
      inside.start = static_cast<std::uint32_t>(std::min(i, text.size()));
      for (++i; i < text.size(); ++i) {
        if (quote == '"' && text[i] == '\\') {
          ++i;
        } else if (text[i] == quote) {
          if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
          }
          break;
        }
      }
      inside.end = static_cast<std::uint32_t>(std::min(i + 1, text.size()));
    }
    out.push_back(inside);
  }
  std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  return out;
}

/// Reads the events of `text` into a tree. O(size of the text).
inline Reading read(std::string_view text) {
  using namespace yaml_parser;
  Reading r;
  EventStream stream(text);
  std::vector<std::uint32_t> open; // collections being filled
  std::map<std::string, std::uint32_t, std::less<>> anchors;
  std::size_t roots_before = 0; // documents read before the current one
  auto add = [&](Node node) {
    const auto index = static_cast<std::uint32_t>(r.nodes.size());
    r.nodes.push_back(std::move(node));
    if (open.empty())
      r.roots.push_back(index);
    else
      r.nodes[open.back()].children.push_back(index);
    return index;
  };
  // `implicit` is the tag of an untagged node; `non_specific` the one "!" gives (a string for
  // any scalar, plain or not).
  auto props = [&](Node& node, const EventMeta* meta, std::string_view implicit,
                   std::string_view non_specific) {
    if (meta != nullptr && meta->tag) {
      node.tagged = true;
      node.tag = std::string(meta->tag->view());
      if (node.tag == "!")
        node.tag = std::string(non_specific);
    } else {
      node.tag = std::string(implicit);
    }
    node.anchored = meta != nullptr && meta->anchor.has_value();
  };
  auto remember = [&](const EventMeta* meta, std::uint32_t index) {
    if (meta != nullptr && meta->anchor)
      anchors[std::string(*meta->anchor)] = index;
  };
  while (auto item = stream.next()) {
    if (const auto* error = std::get_if<Error>(&*item)) {
      r.error = error->message + " at line " + std::to_string(error->pos.line);
      break;
    }
    const Event& event = std::get<EventItem>(*item).first;
    if (event.is<Event::DocumentStart>()) {
      anchors.clear();
      roots_before = r.roots.size();
    } else if (event.is<Event::DocumentEnd>()) {
      // A document with nothing in it ("---" right before "---") yields no node event; it
      // holds a null all the same.
      if (r.roots.size() == roots_before) {
        Node empty;
        empty.plain = true;
        empty.tag = std::string(kNull);
        add(std::move(empty));
      }
    } else if (const auto* s = event.get<Event::Scalar>()) {
      Node node;
      node.kind = Node::Scalar;
      node.value = std::string(s->value.view());
      node.plain = s->style.kind == ScalarStyle::Plain;
      props(node, s->meta.get(), node.plain ? core_tag(node.value) : kStr, kStr);
      remember(s->meta.get(), add(std::move(node)));
    } else if (const auto* a = event.get<Event::Alias>()) {
      Node node;
      node.kind = Node::Alias;
      node.value = std::string(a->name);
      const auto it = anchors.find(a->name);
      node.target = it == anchors.end() ? kNone : it->second;
      add(std::move(node));
    } else if (const auto* q = event.get<Event::SequenceStart>()) {
      Node node;
      node.kind = Node::Sequence;
      props(node, q->meta.get(), kSeq, kSeq);
      const auto index = add(std::move(node));
      remember(q->meta.get(), index);
      open.push_back(index);
    } else if (const auto* m = event.get<Event::MappingStart>()) {
      Node node;
      node.kind = Node::Mapping;
      props(node, m->meta.get(), kMap, kMap);
      const auto index = add(std::move(node));
      remember(m->meta.get(), index);
      open.push_back(index);
    } else if (event.is<Event::SequenceEnd>() || event.is<Event::MappingEnd>()) {
      if (!open.empty())
        open.pop_back();
    }
  }
  if (r.ok())
    r.comments = comment_texts(text, comment_spans(text, value_spans(text)));
  return r;
}

/// Drops every mapping entry whose key repeats later in its mapping (the last one stays),
/// keys compared by resolved tag and value, as readers tell keys apart (1 and '1' are two keys;
/// an alias by "*" and its name); keys are not visited. A document where an alias left would
/// refer to a node of a dropped entry keeps all its entries: the alias would refer to another
/// node or none. True when an entry was dropped.
inline bool remove_duplicate_keys(Reading& r) {
  bool dropped_any = false;
  for (const std::uint32_t root : r.roots) {
    // The document's mappings with the children they keep, and the tops of what they drop.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> kept_children;
    std::vector<std::uint32_t> dropped;
    std::vector<std::uint32_t> todo{root};
    while (!todo.empty()) {
      const std::uint32_t at = todo.back();
      todo.pop_back();
      const Node& node = r.nodes[at];
      if (node.kind == Node::Sequence) {
        todo.insert(todo.end(), node.children.begin(), node.children.end());
      } else if (node.kind == Node::Mapping) {
        std::set<std::string> seen;
        std::vector<std::uint32_t> kept;
        for (std::size_t i = node.children.size(); i >= 2; i -= 2) {
          const Node& key = r.nodes[node.children[i - 2]];
          std::optional<std::string> text;
          if (key.kind == Node::Scalar)
            text = key.tag + '\0' + key.value;
          else if (key.kind == Node::Alias)
            text = "*" + key.value;
          if (text && !seen.insert(*text).second) {
            dropped.push_back(node.children[i - 2]);
            dropped.push_back(node.children[i - 1]);
            continue;
          }
          kept.push_back(node.children[i - 1]);
          kept.push_back(node.children[i - 2]);
          todo.push_back(node.children[i - 1]);
        }
        std::reverse(kept.begin(), kept.end());
        kept_children.emplace_back(at, std::move(kept));
      }
    }
    // Every node of the dropped entries; an alias left that refers to one keeps the duplicates.
    std::set<std::uint32_t> gone;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
      gone.insert(dropped[i]);
      const auto& children = r.nodes[dropped[i]].children;
      dropped.insert(dropped.end(), children.begin(), children.end());
    }
    bool refers_into_gone = false;
    std::vector<std::uint32_t> below{root};
    for (std::size_t i = 0; i < below.size(); ++i) {
      const Node& node = r.nodes[below[i]];
      refers_into_gone =
          refers_into_gone ||
          (node.kind == Node::Alias && gone.count(below[i]) == 0 && gone.count(node.target) != 0);
      below.insert(below.end(), node.children.begin(), node.children.end());
    }
    if (dropped.empty() || refers_into_gone)
      continue;
    for (auto& [at, kept] : kept_children)
      r.nodes[at].children = std::move(kept);
    dropped_any = true;
  }
  return dropped_any;
}

// ---------------------------------------------------------------------------------------------
// Comparison.

/// One node of a document in document order, as the comparison sees it.
struct Flat {
  enum Kind : std::uint8_t { Scalar, Sequence, Mapping, Alias, End };
  Kind kind = Scalar;
  std::string_view tag;
  std::string_view value;
  bool anchored = false;
  bool plain = false;
  bool tagged = false;
  std::uint32_t target = kNone; ///< alias: position of its node in the flat list
};

/// Document `doc` in document order (collections closed by `End`); an alias refers to its
/// node by position, so anchors compare by structure, not by name.
inline std::vector<Flat> flatten(const Reading& r, std::size_t doc) {
  std::vector<Flat> out;
  std::vector<std::uint32_t> position(r.nodes.size(), kNone);
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{r.roots[doc], kNone}};
  while (!stack.empty()) {
    auto& [index, next] = stack.back();
    const Node& node = r.nodes[index];
    if (next == kNone) {
      position[index] = static_cast<std::uint32_t>(out.size());
      Flat f;
      f.kind = static_cast<Flat::Kind>(node.kind);
      f.tag = node.tag;
      f.value = node.value;
      f.anchored = node.anchored;
      f.plain = node.plain;
      f.tagged = node.tagged;
      if (node.kind == Node::Alias)
        f.target = node.target == kNone ? kNone : position[node.target];
      out.push_back(f);
      if (node.kind != Node::Sequence && node.kind != Node::Mapping) {
        stack.pop_back();
        continue;
      }
      next = 0;
    }
    if (next < node.children.size()) {
      const std::uint32_t child = node.children[next++];
      stack.emplace_back(child, kNone);
    } else {
      Flat end;
      end.kind = Flat::End;
      out.push_back(end);
      stack.pop_back();
    }
  }
  return out;
}

/// `text` in double quotes, line breaks, controls and bytes above ASCII escaped.
inline std::string escaped(std::string_view text) {
  static constexpr const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n')
      out += "\\n";
    else if (c == '\\' || c == '"')
      out += std::string("\\") + ch;
    else if (c < 0x20 || c >= 0x7F)
      out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    else
      out += ch;
  }
  return out + "\"";
}

inline std::string describe(const Flat& f) {
  static constexpr const char* kinds[] = {"scalar", "sequence", "mapping", "alias", "end"};
  std::string out = kinds[f.kind];
  if (f.kind == Flat::Scalar)
    out += " " + escaped(f.value.substr(0, 60));
  if (f.kind != Flat::End && f.kind != Flat::Alias)
    out += " <" + std::string(f.tag) + ">";
  if (f.anchored)
    out += " anchored";
  if (f.kind == Flat::Alias)
    out += " to #" + (f.target == kNone ? std::string("?") : std::to_string(f.target));
  return out;
}

inline bool same_value(const Flat& a, const Flat& b) {
  if (a.tag != b.tag)
    return false;
  if (a.tag == kNull && a.kind == Flat::Scalar)
    return true; // "~", "null" and "" are one null
  if (a.tag == kBool) {
    auto lower = [](std::string_view s) {
      std::string t(s);
      for (char& c : t)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      return t;
    };
    return lower(a.value) == lower(b.value);
  }
  return a.value == b.value;
}

/// Empty when document `da` of `a` and document `db` of `b` hold the same data (collections,
/// scalars with their values and resolved tags, anchors and aliases by structure; styles,
/// comments and spans aside); otherwise where they first differ.
inline std::string compare_document(const Reading& a, std::size_t da, const Reading& b,
                                    std::size_t db) {
  const auto fa = flatten(a, da);
  const auto fb = flatten(b, db);
  for (std::size_t i = 0; i < std::max(fa.size(), fb.size()); ++i) {
    const bool differ =
        i >= fa.size() || i >= fb.size() || fa[i].kind != fb[i].kind ||
        fa[i].anchored != fb[i].anchored || fa[i].target != fb[i].target ||
        (fa[i].kind != Flat::End && fa[i].kind != Flat::Alias && !same_value(fa[i], fb[i]));
    if (differ)
      return "node #" + std::to_string(i) + ": " + (i < fa.size() ? describe(fa[i]) : "nothing") +
             " became " + (i < fb.size() ? describe(fb[i]) : "nothing");
  }
  return "";
}

/// Empty when both readings hold the same documents with the same data.
inline std::string compare_data(const Reading& a, const Reading& b) {
  if (a.roots.size() != b.roots.size())
    return std::to_string(a.roots.size()) + " documents became " + std::to_string(b.roots.size());
  for (std::size_t d = 0; d < a.roots.size(); ++d)
    if (auto why = compare_document(a, d, b, d); !why.empty())
      return "document " + std::to_string(d + 1) + ", " + why;
  return "";
}

/// Empty when both readings hold the same comments (as multisets of their texts); otherwise
/// the ones lost and gained.
inline std::string compare_comments(const Reading& a, const Reading& b) {
  if (a.comments == b.comments)
    return "";
  std::vector<std::string> lost;
  std::vector<std::string> gained;
  std::set_difference(a.comments.begin(), a.comments.end(), b.comments.begin(), b.comments.end(),
                      std::back_inserter(lost));
  std::set_difference(b.comments.begin(), b.comments.end(), a.comments.begin(), a.comments.end(),
                      std::back_inserter(gained));
  std::string out = "comments";
  for (const auto& c : lost)
    out += " lost " + escaped("#" + c.substr(0, 60));
  for (const auto& c : gained)
    out += " gained " + escaped("#" + c.substr(0, 60));
  return out;
}

/// Empty unless a scalar quoted (untagged) in `a` is written plain in `b` where common readers
/// differ from the YAML 1.2 core schema: a YAML 1.1 reader would not see a string, or it starts
/// with an indicator. Call only on readings with the same data.
inline std::string compare_readers(const Reading& a, const Reading& b) {
  for (std::size_t d = 0; d < a.roots.size() && d < b.roots.size(); ++d) {
    const auto fa = flatten(a, d);
    const auto fb = flatten(b, d);
    for (std::size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
      if (fa[i].kind != Flat::Scalar || fb[i].kind != Flat::Scalar || fa[i].plain || fa[i].tagged ||
          !fb[i].plain || fb[i].tagged)
        continue;
      if (yaml11_not_string(fb[i].value))
        return "quoted " + escaped(fb[i].value.substr(0, 60)) +
               " written plain: a YAML 1.1 reader sees no string";
      if (starts_with_indicator(fb[i].value))
        return "quoted " + escaped(fb[i].value.substr(0, 60)) +
               " written plain: it starts with an indicator";
    }
  }
  return "";
}

/// Empty when `candidate` loads and holds `original`'s data and every comment, and writes no
/// scalar that `original` quotes plain where common readers differ; otherwise why not. With
/// `deduped` (the original with duplicate keys removed, when removal was asked for and dropped
/// something) its data is accepted too, and so are lost comments (a dropped entry takes its
/// comments along).
inline std::string check_candidate(const Reading& original, const Reading* deduped,
                                   std::string_view candidate) {
  if (!yaml_parser::loader::load(candidate))
    return "does not load (loader)";
  const Reading after = read(candidate);
  if (!after.ok())
    return "does not load: " + after.error;
  std::string why = compare_data(original, after);
  // The reading whose data the candidate holds: the quotes are compared node for node with it.
  const Reading* same = &original;
  if (!why.empty() && deduped != nullptr && compare_data(*deduped, after).empty()) {
    why.clear();
    same = deduped;
  }
  if (!why.empty())
    return "other data: " + why;
  if (auto c = compare_comments(original, after); !c.empty()) {
    const bool only_lost = std::includes(original.comments.begin(), original.comments.end(),
                                         after.comments.begin(), after.comments.end());
    if (deduped == nullptr || !only_lost)
      return c;
  }
  return compare_readers(*same, after);
}

// ---------------------------------------------------------------------------------------------
// Text helpers.

/// The byte offset where each line starts (lines break at "\n", "\r\n" and a lone "\r", as the
/// editor counts them), plus the text's size at the end.
inline std::vector<std::size_t> line_starts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    if (text[i] == '\n' || text[i] == '\r')
      starts.push_back(i + 1);
  }
  if (starts.back() != text.size())
    starts.push_back(text.size());
  return starts;
}

/// Number of lines the editor sees (a final line break opens no further line here).
inline std::uint32_t line_count(std::string_view text) {
  return static_cast<std::uint32_t>(line_starts(text).size() - 1);
}

/// The text with its whole lines [start, end) (0-based) replaced by `replacement`.
inline std::string replace_lines(std::string_view text, std::uint32_t start, std::uint32_t end,
                                 std::string_view replacement) {
  const auto starts = line_starts(text);
  auto offset = [&](std::uint32_t line) {
    return line < starts.size() ? starts[line] : text.size();
  };
  std::string out(text.substr(0, offset(start)));
  out += replacement;
  if (offset(end) < text.size())
    out += text.substr(offset(end));
  return out;
}

/// 0-based numbers of the lines of `text` that end in a blank outside every quoted or block
/// scalar (a blank inside one can be part of its value) and outside every comment (a comment's
/// text is kept as written).
inline std::vector<std::uint32_t> lines_ending_in_blank(std::string_view text) {
  const auto values = value_spans(text);
  auto kept = comment_spans(text, values);
  kept.insert(kept.end(), values.begin(), values.end());
  std::vector<std::uint32_t> out;
  const auto starts = line_starts(text);
  for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
    std::size_t end = starts[l + 1];
    while (end > starts[l] && (text[end - 1] == '\n' || text[end - 1] == '\r'))
      --end;
    if (end == starts[l] || (text[end - 1] != ' ' && text[end - 1] != '\t'))
      continue;
    const auto at = static_cast<std::uint32_t>(end - 1);
    const bool inside = std::any_of(kept.begin(), kept.end(), [&](const yaml_parser::Span& s) {
      return s.start <= at && at < s.end;
    });
    if (!inside)
      out.push_back(static_cast<std::uint32_t>(l));
  }
  return out;
}

} // namespace editing::formatter::independent
