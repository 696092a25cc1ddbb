// The open documents: for each URI the snapshot of the text exactly as the editor last sent it.
// Not thread-safe on its own: the server keeps it behind its documents lock, and hands out the
// shared snapshots, which need no lock.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "document_store/snapshot.hpp"

namespace document_store {

class DocumentStore {
public:
  /// Stores `snapshot` under its URI (a normalized URL text), replacing an earlier entry.
  void open(SharedSnapshot snapshot);
  /// Replaces the snapshot of an open URI; does nothing (and says false) for one not open.
  bool change(SharedSnapshot snapshot);
  /// Lets go of the snapshot of an open URI whose newer text is about to be parsed (the URI
  /// stays open, `change` stores the new one): the old tree is freed before the new one is
  /// built, so a large file never needs the memory of two. Does nothing for a URI not open.
  void release(const std::string& uri);
  /// The snapshot of every open document (none for one released and not yet changed), in the
  /// map's order.
  std::vector<SharedSnapshot> all_documents() const;

  /// The snapshot of an open URI; null for one that is not open.
  SharedSnapshot find(const std::string& uri) const;
  /// Whether `uri` is open (its snapshot may be released meanwhile).
  bool contains(const std::string& uri) const { return entries_.contains(uri); }
  void remove(const std::string& uri) { entries_.erase(uri); }
  std::size_t size() const { return entries_.size(); }

private:
  std::unordered_map<std::string, SharedSnapshot> entries_;
};

} // namespace document_store
