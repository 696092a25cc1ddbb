/*
 * Maps each URI to its shared snapshot, where a null value means open but released, so the key's
 * presence alone decides whether `change` stores anything.
 */
#include "document_store/document_store.hpp"

namespace document_store {

void DocumentStore::open(SharedSnapshot snapshot) {
  // The key is taken first because the next statement moves `snapshot` away.
  std::string uri = snapshot->uri();
  entries_.insert_or_assign(std::move(uri), std::move(snapshot));
}

bool DocumentStore::change(SharedSnapshot snapshot) {
  auto it = entries_.find(snapshot->uri());
  if (it == entries_.end())
    return false;
  it->second = std::move(snapshot);
  return true;
}

void DocumentStore::release(const std::string& uri) {
  // Drops only the store's reference; a reader still holding the snapshot keeps it alive.
  if (auto it = entries_.find(uri); it != entries_.end())
    it->second = nullptr;
}

std::vector<SharedSnapshot> DocumentStore::all_documents() const {
  std::vector<SharedSnapshot> out;
  out.reserve(entries_.size());
  for (const auto& [uri, snapshot] : entries_)
    if (snapshot)
      out.push_back(snapshot);
  return out;
}

SharedSnapshot DocumentStore::find(const std::string& uri) const {
  auto it = entries_.find(uri);
  // Null also comes back for a released URI; `contains` tells the two cases apart.
  return it == entries_.end() ? nullptr : it->second;
}

} // namespace document_store
