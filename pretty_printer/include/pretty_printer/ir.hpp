// The document IR: a tree of texts, line breaks, indentation and groups that the printer lays out
// for a target width. A `Doc` owns its whole subtree; nothing is shared, `clone` copies deeply.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pretty_printer {

struct Doc {
  /// Printed verbatim; holds no line break (the column advances by its length in bytes).
  struct Text {
    std::string text;
  };
  /// An unconditional line break followed by the current indentation.
  struct HardLine {};
  /// One space when its group is flat, a line break with indentation when broken.
  struct Line {};
  /// The child one indentation level deeper (affects only the line breaks inside it).
  struct Indent {
    std::unique_ptr<Doc> child;
  };
  /// The child laid out flat when it fits the rest of the line, otherwise broken.
  struct Group {
    std::unique_ptr<Doc> child;
  };
  /// The children one after another.
  struct Concat {
    std::vector<Doc> parts;
  };
  /// `flat` printed in flat mode, `broken` in break mode.
  struct FlatAlt {
    std::unique_ptr<Doc> flat;
    std::unique_ptr<Doc> broken;
  };

  using Kind = std::variant<Text, HardLine, Line, Indent, Group, Concat, FlatAlt>;
  Kind kind;

  Doc() : kind(Concat{}) {}
  Doc(Text t) : kind(std::move(t)) {}    // NOLINT: a case is written as itself
  Doc(HardLine h) : kind(h) {}           // NOLINT
  Doc(Line l) : kind(l) {}               // NOLINT
  Doc(Indent i) : kind(std::move(i)) {}  // NOLINT
  Doc(Group g) : kind(std::move(g)) {}   // NOLINT
  Doc(Concat c) : kind(std::move(c)) {}  // NOLINT
  Doc(FlatAlt f) : kind(std::move(f)) {} // NOLINT

  template <class T> const T* get() const { return std::get_if<T>(&kind); }
  template <class T> T* get() { return std::get_if<T>(&kind); }

  /// A deep copy of every node and string.
  Doc clone() const;
};

namespace ir {

/// d1, sep, d2, sep, ..., dn as one `Doc::Concat` (a fresh copy of `separator` each time).
Doc join(const Doc& separator, std::vector<Doc> docs);
Doc group(Doc doc);
Doc indent(Doc doc);
Doc flat_alt(Doc flat, Doc broken);

/// Convenience builders for the cases that have no builder of their own.
inline Doc text(std::string s) { return Doc(Doc::Text{std::move(s)}); }
inline Doc hard_line() { return Doc(Doc::HardLine{}); }
inline Doc line() { return Doc(Doc::Line{}); }
/// Nothing when flat, a line break when broken.
inline Doc soft_line() { return flat_alt(text(""), line()); }
inline Doc concat(std::vector<Doc> parts) { return Doc(Doc::Concat{std::move(parts)}); }
/// The given docs in order (moved in; a braced list would have to copy them).
template <class... Docs> Doc cat(Docs&&... docs) {
  std::vector<Doc> parts;
  parts.reserve(sizeof...(docs));
  (parts.push_back(Doc(std::forward<Docs>(docs))), ...);
  return concat(std::move(parts));
}

} // namespace ir
} // namespace pretty_printer
