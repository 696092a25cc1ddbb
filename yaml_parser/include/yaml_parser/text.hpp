// `Text`: an owned UTF-8 text in 14 bytes, the type of a scalar's value and an alias's name.
// Texts of up to 13 bytes (most keys and values) live inside the object itself; a longer one
// owns one heap block holding its length and its bytes. Copies are deep, moves steal the block.
// It reads like a `std::string_view` (`view()`, implicit conversion, `==` with any text) and is
// built from any text; it deliberately offers no in-place editing: assign a new text instead.
#pragma once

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
    if (!on_heap()) {
      return std::string_view(reinterpret_cast<const char*>(bytes_), bytes_[kTagByte]);
    }
    const Block* block = heap_block();
    return std::string_view(block->bytes(), block->size);
  }
  operator std::string_view() const { return view(); } // NOLINT: reads as a view
  /// An owned `std::string` copy.
  std::string str() const { return std::string(view()); }

  const char* data() const { return view().data(); }
  /// Length in bytes.
  std::size_t size() const { return view().size(); }
  bool empty() const { return !on_heap() && bytes_[kTagByte] == 0; }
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
  static constexpr unsigned char kOnHeap = 0xFF;

  struct Block {
    std::size_t size;
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
  };

  bool on_heap() const { return bytes_[kTagByte] == kOnHeap; }
  const Block* heap_block() const {
    const Block* block;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
  }
  void assign(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
      if (!text.empty())
        std::memcpy(bytes_, text.data(), text.size());
      bytes_[kTagByte] = static_cast<unsigned char>(text.size());
      return;
    }
    void* memory = ::operator new(sizeof(Block) + text.size());
    Block* block = new (memory) Block{text.size()};
    std::memcpy(block->bytes(), text.data(), text.size());
    std::memcpy(bytes_, &block, sizeof block);
    bytes_[kTagByte] = kOnHeap;
  }
  void release() {
    if (on_heap())
      ::operator delete(const_cast<Block*>(heap_block()));
    bytes_[kTagByte] = 0;
  }

  // Inline: the text's bytes, then its length in the last byte. On the heap: the block's
  // address in the first eight bytes and `kOnHeap` in the last.
  unsigned char bytes_[14];
};

// 14 bytes: with the 2-byte style after it, a scalar's value ends on an 8-byte boundary.
static_assert(sizeof(Text) == 14);

} // namespace yaml_parser
