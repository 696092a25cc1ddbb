// The parser's events: what `parse_events` yields, one (Event, Span) at a time, to the loader,
// the semantic tokens and folding. Texts refer to the source where they can (comments, alias
// and anchor names, undecoded scalars); decoded values, resolved tags and %TAG pairs are owned.
#pragma once

#include "yaml_parser/maybe_owned_text.hpp"
#include "yaml_parser/pos.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace yaml_parser {

enum class Chomp : std::uint8_t { Strip = 0, Clip = 1, Keep = 2 };

/// A scalar's style; `Literal` and `Folded` carry their chomping indicator.
struct ScalarStyle {
  enum Kind : std::uint8_t {
    Plain = 0,
    SingleQuoted = 1,
    DoubleQuoted = 2,
    Literal = 3,
    Folded = 4
  };
  Kind kind = Plain;
  Chomp chomp = Chomp::Clip; ///< meaningful for Literal and Folded only

  constexpr ScalarStyle() = default;
  constexpr ScalarStyle(Kind k) : kind(k) {} // NOLINT: a style is written as its kind
  constexpr ScalarStyle(Kind k, Chomp c) : kind(k), chomp(c) {}
  static constexpr ScalarStyle literal(Chomp c) { return {Literal, c}; }
  static constexpr ScalarStyle folded(Chomp c) { return {Folded, c}; }
  constexpr bool is_block() const { return kind == Literal || kind == Folded; }
  friend constexpr bool operator==(ScalarStyle a, ScalarStyle b) {
    return a.kind == b.kind && (!a.is_block() || a.chomp == b.chomp);
  }
};

enum class CollectionStyle : std::uint8_t { Block = 0, Flow = 1 };

/// Properties of a node; an event carries one only when an anchor or a tag is set.
struct EventMeta {
  std::optional<std::string_view> anchor; ///< without "&", refers to the source
  std::optional<Span> anchor_loc;         ///< "&" and the name
  std::optional<MaybeOwnedText> tag;      ///< the resolved tag
  std::optional<Span> tag_loc;            ///< the tag as written
  friend bool operator==(const EventMeta&, const EventMeta&) = default;
};

/// (handle, prefix) of a %TAG directive.
using TagDirective = std::pair<std::string, std::string>;
/// %YAML major.minor.
using YamlVersionNumber = std::pair<std::uint8_t, std::uint8_t>;

struct Event {
  struct StreamStart {};
  struct StreamEnd {};
  struct Comment {
    std::string_view text; ///< after the "#"
  };
  struct Alias {
    std::string_view name; ///< without "*"
  };
  struct DocumentStart {
    std::vector<TagDirective> tag_directives; ///< sorted by handle
    bool is_explicit = false;                 ///< "---" was written
    std::optional<YamlVersionNumber> version;
  };
  struct DocumentEnd {
    bool is_explicit = false; ///< "..." was written
  };
  struct SequenceStart {
    std::unique_ptr<EventMeta> meta;
    CollectionStyle style = CollectionStyle::Block;
  };
  struct SequenceEnd {};
  struct MappingStart {
    std::unique_ptr<EventMeta> meta;
    CollectionStyle style = CollectionStyle::Block;
  };
  struct MappingEnd {};
  struct Scalar {
    // Written out, not an aggregate: an empty scalar, as the parser's queue builds one in its
    // slot before giving it its values, then only has its members set; an aggregate would be
    // zero-filled whole first, by a slow string store. The second keeps {value, meta, style}.
    Scalar() noexcept {}
    Scalar(MaybeOwnedText text, std::unique_ptr<EventMeta> properties, ScalarStyle scalar_style)
        : value(std::move(text)), meta(std::move(properties)), style(scalar_style) {}
    MaybeOwnedText value;
    std::unique_ptr<EventMeta> meta;
    ScalarStyle style = ScalarStyle::Plain; // one byte store, not a zero-fill
  };

  /// Alternatives in declaration order: the index is the event kind.
  using Kind = std::variant<StreamStart, StreamEnd, Comment, Alias, DocumentStart, DocumentEnd,
                            SequenceStart, SequenceEnd, MappingStart, MappingEnd, Scalar>;
  Kind kind;

  template <class T> bool is() const { return std::holds_alternative<T>(kind); }
  template <class T> const T* get() const { return std::get_if<T>(&kind); }
  template <class T> T* get() { return std::get_if<T>(&kind); }
};

namespace event {

/// Properties for an event: none when both anchor and tag are absent (whatever the spans),
/// else the four values unchanged.
std::unique_ptr<EventMeta> make_meta(std::optional<std::string_view> anchor,
                                     std::optional<Span> anchor_loc,
                                     std::optional<MaybeOwnedText> tag,
                                     std::optional<Span> tag_loc);

} // namespace event
} // namespace yaml_parser
