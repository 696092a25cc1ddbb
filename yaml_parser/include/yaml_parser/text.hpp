// `Text`: a UTF-8 text in 14 bytes, the type of a scalar's value and an alias's name. Texts of
// up to 13 bytes (most keys and values) live inside the object itself; a longer one owns one heap
// block holding its bytes, or, in a loaded tree, refers to bytes the tree's document keeps (its
// source text or its `NodeArena`: `Text::of_view`), so that loading copies no long value.
// Copies are deep and own their bytes; moves steal the block (or the reference).
// It reads like a `std::string_view` (`view()`, implicit conversion, `==` with any text) and is
// built from any text; it deliberately offers no in-place editing: assign a new text instead.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace yaml_parser {

class Text {
public:
  /// Longest text kept inside the object (bytes).
  static constexpr std::size_t kInlineCapacity = 13;

  Text() noexcept { bytes_[kTagByte] = 0; }                       ///< the empty text
  Text(std::string_view text) { assign(text); }                   // NOLINT: any text converts
  Text(const char* text) : Text(std::string_view(text)) {}        // NOLINT
  Text(const std::string& text) : Text(std::string_view(text)) {} // NOLINT

  /// Refers to `text` without copying it: its bytes must outlive this text and every text moved
  /// from it (the loader's source and arena, which a loaded document keeps). Copies own theirs.
  static Text of_view(std::string_view text) {
    Text t;
    if (text.size() <= kInlineCapacity)
      t.assign(text);
    else
      t.point_at(text.data(), text.size(), kViewTag);
    return t;
  }

  Text(const Text& other) { assign(other.view()); }
  Text(Text&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTagByte] = 0;
  }
  Text& operator=(const Text& other) {
    if (this != &other)
      *this = Text(other);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[kTagByte] = 0;
    }
    return *this;
  }
  ~Text() { release(); }

  std::string_view view() const {
    if (bytes_[kTagByte] <= kInlineCapacity)
      return std::string_view(reinterpret_cast<const char*>(bytes_), bytes_[kTagByte]);
    const char* chars;
    std::memcpy(&chars, bytes_, sizeof chars);
    std::uint64_t size = 0;
    std::memcpy(&size, bytes_ + sizeof chars, kSizeBytes); // little-endian: the low bytes
    return std::string_view(chars, size);
  }
  operator std::string_view() const { return view(); } // NOLINT: reads as a view
  /// An owned `std::string` copy.
  std::string str() const { return std::string(view()); }

  const char* data() const { return view().data(); }
  /// Length in bytes.
  std::size_t size() const { return view().size(); }
  bool empty() const { return bytes_[kTagByte] == 0; }
  char operator[](std::size_t i) const { return view()[i]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }

  // One overload per kind of text, so that no comparison needs a conversion to pick one.
  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == b; }
  /// Joining with other texts gives a `std::string`, as with a `std::string` value.
  friend std::string operator+(std::string a, const Text& b) { return a.append(b.view()); }
  friend std::string operator+(const Text& a, std::string_view b) {
    std::string out(a.view());
    return out.append(b);
  }

private:
  static constexpr std::size_t kTagByte = 13;
  /// The length of a text outside the object takes five bytes (up to 1 TiB).
  static constexpr std::size_t kSizeBytes = 5;
  static constexpr unsigned char kOnHeap = 0xFF;
  static constexpr unsigned char kViewTag = 0xFE;

  void point_at(const char* chars, std::uint64_t size, unsigned char kind) {
    std::memcpy(bytes_, &chars, sizeof chars);
    std::memcpy(bytes_ + sizeof chars, &size, kSizeBytes);
    bytes_[kTagByte] = kind;
  }
  void assign(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
      if (!text.empty())
        std::memcpy(bytes_, text.data(), text.size());
      bytes_[kTagByte] = static_cast<unsigned char>(text.size());
      return;
    }
    char* block = static_cast<char*>(::operator new(text.size()));
    std::memcpy(block, text.data(), text.size());
    point_at(block, text.size(), kOnHeap);
  }
  void release() {
    if (bytes_[kTagByte] == kOnHeap)
      ::operator delete(const_cast<char*>(view().data()));
    bytes_[kTagByte] = 0;
  }

  // Inline: the text's bytes, then its length in the last byte. Outside: the bytes' address in
  // the first eight bytes, the length in the next five, and `kOnHeap` (an owned block) or
  // `kViewTag` in the last.
  unsigned char bytes_[14];
};

// 14 bytes: with the 2-byte style after it, a scalar's value ends on an 8-byte boundary.
static_assert(sizeof(Text) == 14);
static_assert(std::endian::native == std::endian::little, "a length is read from its low bytes");

} // namespace yaml_parser
