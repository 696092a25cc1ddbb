// A set of key texts that remembers the order of first insertion, so that lists made from it
// follow the document (or schema) order instead of a hash order. The texts are views; whoever
// fills the set keeps them alive.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

namespace completion {

class KeySet {
public:
  /// Adds `key` unless present; whether it was added.
  bool insert(std::string_view key) {
    if (!seen_.insert(key).second)
      return false;
    order_.push_back(key);
    return true;
  }
  bool contains(std::string_view key) const { return seen_.contains(key); }
  bool empty() const { return order_.empty(); }
  /// The keys in the order they were first added.
  const std::vector<std::string_view>& keys() const { return order_; }

private:
  std::unordered_set<std::string_view> seen_;
  std::vector<std::string_view> order_;
};

} // namespace completion
