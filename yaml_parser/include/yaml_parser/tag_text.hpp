// `TagText`: a node's optional tag in 8 bytes. It either refers to one of the static core-schema
// tag texts (no allocation, shared by every node) or owns a copy of an explicit tag. The low bit
// of the one word tells the two apart: 0 points at a static `std::string_view`, 1 at an owned
// block holding the length and the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

namespace yaml_parser {

class TagText {
public:
  TagText() = default; ///< absent
  /// Refers to `text`, a view with static storage duration over a static text (the standard
  /// tag constants); the view object itself must outlive every tag that refers to it.
  static TagText fixed(const std::string_view& text) {
    TagText t;
    t.bits_ = reinterpret_cast<std::uintptr_t>(&text);
    return t;
  }
  /// A temporary view would dangle: refuse it at compile time.
  static TagText fixed(std::string_view&& text) = delete;
  /// Owns a copy of `text`.
  static TagText owned(std::string_view text) {
    TagText t;
    t.assign_copy(text);
    return t;
  }

  TagText(const TagText& other) { copy_from(other); }
  TagText(TagText&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  TagText& operator=(const TagText& other) {
    if (this != &other) {
      release();
      copy_from(other);
    }
    return *this;
  }
  TagText& operator=(TagText&& other) noexcept {
    if (this != &other) {
      release();
      bits_ = other.bits_;
      other.bits_ = 0;
    }
    return *this;
  }
  ~TagText() { release(); }

  bool has_value() const { return bits_ != 0; }
  explicit operator bool() const { return has_value(); }
  /// The text; empty when absent.
  std::string_view view() const {
    if (bits_ == 0)
      return {};
    if ((bits_ & 1) == 0)
      return *reinterpret_cast<const std::string_view*>(bits_);
    const Block* block = owned_block();
    return std::string_view(block->bytes(), block->size);
  }
  std::string_view operator*() const { return view(); }
  /// Refers to a static text rather than owning its copy.
  bool is_fixed() const { return bits_ != 0 && (bits_ & 1) == 0; }
  /// The static text a fixed tag refers to; nullptr for an owned or absent tag.
  const std::string_view* fixed_text() const {
    return is_fixed() ? reinterpret_cast<const std::string_view*>(bits_) : nullptr;
  }

  friend bool operator==(const TagText& a, const TagText& b) {
    return a.has_value() == b.has_value() && a.view() == b.view();
  }
  /// An absent tag equals no text.
  friend bool operator==(const TagText& a, std::string_view b) {
    return a.has_value() && a.view() == b;
  }

private:
  struct Block {
    std::uint32_t size;
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
  };

  const Block* owned_block() const {
    return reinterpret_cast<const Block*>(bits_ & ~std::uintptr_t{1});
  }

  void assign_copy(std::string_view text) {
    // operator new gives at least 8-byte alignment, so the low bit is free for the mark.
    void* memory = ::operator new(sizeof(Block) + text.size());
    Block* block = new (memory) Block{static_cast<std::uint32_t>(text.size())};
    if (!text.empty())
      std::memcpy(block->bytes(), text.data(), text.size());
    bits_ = reinterpret_cast<std::uintptr_t>(block) | 1;
  }
  void copy_from(const TagText& other) {
    if ((other.bits_ & 1) != 0) {
      assign_copy(other.view());
    } else {
      bits_ = other.bits_;
    }
  }
  void release() {
    if ((bits_ & 1) != 0)
      ::operator delete(const_cast<Block*>(owned_block()));
    bits_ = 0;
  }

  std::uintptr_t bits_ = 0;
};

/// A tag read from a node: its text (a view into the node or into a static text) and whether
/// the node has one. Cheap to copy; valid while the node is unchanged.
class TagView {
public:
  TagView() = default; ///< absent
  explicit TagView(const TagText& tag)
      : text_(tag.view()), fixed_(tag.fixed_text()), present_(tag.has_value()) {}
  /// A tag that refers to `text`, a static text (see `TagText::fixed`).
  static TagView fixed(const std::string_view* text) {
    TagView t;
    t.text_ = *text;
    t.fixed_ = text;
    t.present_ = true;
    return t;
  }

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  /// The text; empty when absent.
  std::string_view view() const { return text_; }
  std::string_view operator*() const { return text_; }
  bool is_fixed() const { return fixed_ != nullptr; }
  /// The tag as a value of its own: a static text stays shared, an explicit one is copied.
  TagText to_tag_text() const {
    if (fixed_ != nullptr)
      return TagText::fixed(*fixed_);
    return present_ ? TagText::owned(text_) : TagText();
  }

  friend bool operator==(const TagView& a, const TagView& b) {
    return a.present_ == b.present_ && a.text_ == b.text_;
  }
  /// An absent tag equals no text.
  friend bool operator==(const TagView& a, std::string_view b) {
    return a.present_ && a.text_ == b;
  }

private:
  std::string_view text_;
  const std::string_view* fixed_ = nullptr;
  bool present_ = false;
};

} // namespace yaml_parser
