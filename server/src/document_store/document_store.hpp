// The open documents: for each URI the text exactly as the editor last sent it and, when it
// loaded into at least one document, the parsed documents. Not thread-safe on its own: the
// server keeps it behind its documents lock.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/parse_yaml.hpp"

namespace document_store {

/// One parse of one text, shared read-only between the store and the diagnostics run of the same
/// text, so an edit is loaded once, not twice.
using SharedParse = std::shared_ptr<const parser::ParseResult>;

/// Loads `text` with the server's loader settings.
SharedParse parse_shared(std::string_view text);

struct StoredDocument {
  std::string text;
  /// The parse of `text`; its documents count only when there is at least one (`documents()`).
  SharedParse parse;

  /// The parsed documents; nullptr when the text failed to load or loaded into none.
  const std::vector<yaml_parser::Document>* documents() const {
    return parse && !parse->documents.empty() ? &parse->documents : nullptr;
  }
};

class DocumentStore {
public:
  /// Stores `text` under `uri` (a normalized URL text) with its parse, replacing an earlier
  /// entry. `parse` must be the parse of `text`; nullptr parses here.
  void open(std::string uri, std::string text, SharedParse parse = nullptr);
  /// Replaces text and parse of an open URI; does nothing for a URI that is not open.
  void change(const std::string& uri, std::string text, SharedParse parse = nullptr);
  /// Copies of (URI, text) of every open document, in the map's order.
  std::vector<std::pair<std::string, std::string>> all_documents() const;

  const StoredDocument* find(const std::string& uri) const;
  void remove(const std::string& uri) { entries_.erase(uri); }
  std::size_t size() const { return entries_.size(); }

private:
  std::unordered_map<std::string, StoredDocument> entries_;
};

} // namespace document_store
