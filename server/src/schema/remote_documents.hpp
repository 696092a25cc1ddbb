// The first phase of a load with references to other documents: before anything is compiled,
// walk the schema and every document its references reach, and read each referenced document
// once into the load's `ParseContext::documents`. The compiler then resolves those references
// only among the documents read here, so it never downloads and nothing it does can start a
// download. How a document is fetched is the caller's (download.cpp passes the guarded GET).
#pragma once

#include "schema/cache.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace schema {

/// Fetches the document at a normalized URL: the parsed document, or nullptr on any failure.
using DocumentFetcher = std::function<JsonPtr(const std::string& url)>;

/// Walks the schema `document` (whose URI is `url`) the way the compiler reads it: sub-schemas
/// under the keywords the compiler compiles, in its order, "$id" changing the base, the
/// siblings of a string "$ref" skipped, local targets followed into their document. Each
/// reference to another document is joined onto the base and checked by the URL policy; a URL
/// neither in `context.documents` nor in the cache is fetched when fewer than
/// `limits::max_remote_documents` URLs have been tried in this load and this one has not
/// (`context.fetched_urls` counts the attempts), and a fetched document is added to
/// `context.documents`; then the target the reference names is walked in turn. Every place is
/// walked at most once. Returns the URLs fetched with success, in the order they were fetched.
std::vector<std::string> collect_remote_documents(const JsonPtr& document, std::string_view url,
                                                  ParseContext& context,
                                                  const DocumentFetcher& fetch);

} // namespace schema
