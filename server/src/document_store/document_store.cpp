#include "document_store/document_store.hpp"

#include "parser/parse_yaml.hpp"

namespace document_store {

namespace {

std::optional<std::vector<yaml_parser::Document>> parsed(std::string_view text) {
  auto result = parser::parse_yaml(text);
  if (result.documents.empty())
    return std::nullopt;
  return std::move(result.documents);
}

} // namespace

void DocumentStore::open(std::string uri, std::string text) {
  auto documents = parsed(text);
  entries_.insert_or_assign(std::move(uri), StoredDocument{std::move(text), std::move(documents)});
}

void DocumentStore::change(const std::string& uri, std::string text) {
  auto it = entries_.find(uri);
  if (it == entries_.end())
    return;
  auto documents = parsed(text);
  it->second.text = std::move(text);
  it->second.documents = std::move(documents);
}

std::vector<std::pair<std::string, std::string>> DocumentStore::all_documents() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(entries_.size());
  for (const auto& [uri, stored] : entries_)
    out.emplace_back(uri, stored.text);
  return out;
}

const StoredDocument* DocumentStore::find(const std::string& uri) const {
  auto it = entries_.find(uri);
  return it == entries_.end() ? nullptr : &it->second;
}

} // namespace document_store
