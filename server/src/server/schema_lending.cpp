#include "server/schema_lending.hpp"

#include <exception>
#include <new>
#include <utility>
#include <variant>

namespace server {

std::string failure_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

DownloadOutcome run_download_job(const std::string& url, const std::optional<std::string>& proxy,
                                 schema::SchemaCache lent, const SchemaFetcher& fetch) noexcept {
  // The context owns the map while the fetch runs; it is taken back out on every path below.
  schema::ParseContext context{std::move(lent), {}, proxy};
  std::optional<schema::CachedSchema> loaded;
  std::string failure;
  try {
    auto result = fetch(url, proxy, &context);
    if (result)
      loaded = std::move(*result);
    else
      failure = result.error().fmt();
  } catch (...) {
    // A throw mid-fetch may have left a half-built entry only in the fetch's own locals; the
    // map itself holds whole entries, so it still goes back.
    loaded.reset();
    failure = failure_text(std::current_exception());
  }
  return DownloadOutcome{std::move(context.cache), std::move(loaded), std::move(failure)};
}

void merge_new_entries(schema::SchemaCache& shared, schema::SchemaCache&& returned) {
  for (auto& [url, entry] : returned.entries)
    if (!shared.entries.contains(url))
      shared.entries.emplace(url, std::move(entry));
}

} // namespace server
