#include "document_store/document_store.hpp"

namespace document_store {

SharedParse parse_shared(std::string_view text) {
  return std::make_shared<const parser::ParseResult>(parser::parse_yaml(text));
}

void DocumentStore::open(std::string uri, std::string text, SharedParse parse) {
  if (!parse)
    parse = parse_shared(text);
  entries_.insert_or_assign(std::move(uri), StoredDocument{std::move(text), std::move(parse)});
}

void DocumentStore::change(const std::string& uri, std::string text, SharedParse parse) {
  auto it = entries_.find(uri);
  if (it == entries_.end())
    return;
  if (!parse)
    parse = parse_shared(text);
  it->second.text = std::move(text);
  it->second.parse = std::move(parse);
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
