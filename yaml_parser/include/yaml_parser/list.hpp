// `List<T>`: the children of a mapping or sequence, a vector in one pointer. The count and the
// capacity live in the block, in front of the elements; an empty list owns nothing. Keeps
// collection nodes small: a node holds 8 bytes where a `std::vector` holds 24. The loader
// builds every list at its exact size in the tree's `NodeArena` (`List::generate`); such a
// block belongs to the arena and is never freed by the list, which only destroys its elements.
// It reads and grows like a `std::vector` (indexing, iteration, push_back, emplace_back,
// reserve, erase); copies are deep and exact and always on the heap, moves steal the block (so
// a list moved out of a loaded tree still needs that tree's arena). Growing an arena list moves
// it to the heap. At most 2^31 - 1 elements.
#pragma once

#include "yaml_parser/node_arena.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

namespace yaml_parser {

template <class T> class List {
public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  List() noexcept = default;
  List(std::initializer_list<T> items) : List(items.begin(), items.size()) {}
  List(const List& other) : List(other.begin(), other.size()) {}
  List(List&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  List& operator=(const List& other) {
    if (this != &other)
      *this = List(other);
    return *this;
  }
  List& operator=(List&& other) noexcept {
    if (this != &other) {
      destroy();
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }
  ~List() { destroy(); }

  /// A list of exactly `n` elements, element i built in place from `make(i)`.
  template <class Make> static List generate(std::size_t n, const Make& make) {
    List list;
    list.build(n, make, nullptr);
    return list;
  }
  /// The same with the block taken from `arena`, which must outlive the list and its moves.
  template <class Make> static List generate(NodeArena& arena, std::size_t n, const Make& make) {
    List list;
    list.build(n, make, &arena);
    return list;
  }

  /// A list in `arena` that takes over the `n` elements whose bytes start at `first` by copying
  /// those bytes: for element types that hold no pointer into themselves (a `Node`, a pair of
  /// them). The elements at `first` are then raw memory that no one may destroy. Cost: one copy.
  static List relocate(NodeArena& arena, const void* first, std::size_t n) {
    List list;
    if (n == 0)
      return list;
    Block* fresh = allocate_in(arena, n);
    std::memcpy(static_cast<void*>(items_of(fresh)), first, n * sizeof(T));
    fresh->size = static_cast<std::uint32_t>(n);
    list.block_ = fresh;
    return list;
  }

  /// Element count.
  std::size_t size() const { return block_ != nullptr ? block_->size : 0; }
  std::size_t capacity() const { return block_ != nullptr ? block_->capacity & ~kInArena : 0; }
  bool empty() const { return size() == 0; }

  T* data() { return block_ != nullptr ? items_of(block_) : nullptr; }
  const T* data() const { return block_ != nullptr ? items_of(block_) : nullptr; }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  /// Makes room for `n` elements in total; allocates exactly `n` when it grows.
  void reserve(std::size_t n) {
    if (n <= capacity())
      return;
    Block* fresh = allocate(n);
    const std::size_t count = size();
    if (block_ != nullptr) {
      T* from = items_of(block_);
      T* to = items_of(fresh);
      for (std::size_t i = 0; i < count; ++i) {
        new (to + i) T(std::move(from[i]));
        from[i].~T();
      }
      free_block(block_);
    }
    fresh->size = static_cast<std::uint32_t>(count);
    block_ = fresh;
  }
  template <class... Args> T& emplace_back(Args&&... args) {
    if (size() == capacity()) {
      // Build first: an argument may refer to an element that the growth moves.
      T item(std::forward<Args>(args)...);
      reserve(size() == 0 ? 4 : size() * 2);
      new (end()) T(std::move(item));
    } else {
      new (end()) T(std::forward<Args>(args)...);
    }
    ++block_->size;
    return back();
  }
  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(std::move(item)); }
  void pop_back() {
    back().~T();
    --block_->size;
  }
  /// Removes the element at `at`; later elements move up. Returns the element after it.
  T* erase(const T* at) {
    T* pos = begin() + (at - begin());
    for (T* p = pos; p + 1 != end(); ++p)
      *p = std::move(p[1]);
    pop_back();
    return pos;
  }
  /// Destroys every element; keeps the memory.
  void clear() {
    for (T& item : *this)
      item.~T();
    if (block_ != nullptr)
      block_->size = 0;
  }

  friend bool operator==(const List& a, const List& b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i]))
        return false;
    return true;
  }

private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity; ///< with `kInArena` set when the block is an arena's
  };
  static constexpr std::uint32_t kInArena = std::uint32_t{1} << 31;

  List(const T* first, std::size_t n) {
    build(
        n, [first](std::size_t i) -> const T& { return first[i]; }, nullptr);
  }
  /// Fills an empty list with exactly `n` elements built from `make(i)`, in a block of `arena`
  /// or, without one, of the heap.
  template <class Make> void build(std::size_t n, const Make& make, NodeArena* arena) {
    if (n == 0)
      return;
    Block* fresh = arena != nullptr ? allocate_in(*arena, n) : allocate(n);
    T* items = items_of(fresh);
    std::size_t built = 0;
    try {
      for (; built < n; ++built)
        new (items + built) T(make(built));
    } catch (...) {
      for (std::size_t i = 0; i < built; ++i)
        items[i].~T();
      free_block(fresh);
      throw;
    }
    fresh->size = static_cast<std::uint32_t>(n);
    block_ = fresh;
  }

  static constexpr std::size_t items_offset() {
    return (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
  }
  static T* items_of(Block* block) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + items_offset());
  }
  static const T* items_of(const Block* block) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(block) + items_offset());
  }
  // The block header costs no memory in practice: the allocator rounds an element array up to
  // its 16-byte granularity anyway.
  static Block* allocate(std::size_t n) {
    void* memory = ::operator new(items_offset() + n * sizeof(T));
    return new (memory) Block{0, static_cast<std::uint32_t>(n)};
  }
  static Block* allocate_in(NodeArena& arena, std::size_t n) {
    constexpr std::size_t align = alignof(T) > alignof(Block) ? alignof(T) : alignof(Block);
    void* memory = arena.allocate(items_offset() + n * sizeof(T), align);
    return new (memory) Block{0, static_cast<std::uint32_t>(n) | kInArena};
  }
  /// Frees a heap block; an arena's block stays where it is until the arena goes.
  static void free_block(Block* block) noexcept {
    if ((block->capacity & kInArena) == 0)
      ::operator delete(block);
  }
  void destroy() noexcept {
    if (block_ == nullptr)
      return;
    for (T& item : *this)
      item.~T();
    free_block(block_);
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

} // namespace yaml_parser
