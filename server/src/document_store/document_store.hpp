// The open documents: for each URI the text exactly as the editor last sent it and, when it
// loaded into at least one document, the parsed documents. Not thread-safe on its own: the
// server keeps it behind its documents lock.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "node/node.hpp"

namespace document_store {

struct StoredDocument {
  std::string text;
  /// Present only when the text loaded into at least one document.
  std::optional<std::vector<yaml_parser::Document>> documents;
};

class DocumentStore {
public:
  /// Parses `text` and stores it under `uri` (a normalized URL text), replacing an earlier entry.
  void open(std::string uri, std::string text);
  /// Replaces text and documents of an open URI; does nothing for a URI that is not open.
  void change(const std::string& uri, std::string text);
  /// Copies of (URI, text) of every open document, in the map's order.
  std::vector<std::pair<std::string, std::string>> all_documents() const;

  const StoredDocument* find(const std::string& uri) const;
  void remove(const std::string& uri) { entries_.erase(uri); }
  std::size_t size() const { return entries_.size(); }

private:
  std::unordered_map<std::string, StoredDocument> entries_;
};

} // namespace document_store
