// The schema download job and the cache it works on. The job is lent a snapshot of the cache
// (a copy of the map; entries are shared pointers to immutable data, so the copy is cheap and
// the shared cache stays complete for everybody else), and hands the snapshot back grown by
// whatever it downloaded; only entries the shared cache does not hold yet are merged back.
// Plain functions without locks or Asio, so they are tested directly.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "schema/cache.hpp"
#include "schema/download.hpp"

namespace server {

/// How a job downloads and compiles one schema: `schema::fetch_schema_raw`'s signature. Tests
/// pass their own (one that throws, one that adds entries to the context's cache).
using SchemaFetcher = std::function<schema::FetchResult(
    std::string_view url, const std::optional<std::string>& proxy, schema::ParseContext* context)>;

/// What a download job hands back on every path.
struct DownloadOutcome {
  /// The snapshot it was lent, plus the documents its references pulled in.
  schema::SchemaCache lent;
  /// The downloaded and compiled schema; nothing when the download, the compilation or the job
  /// itself failed.
  std::optional<schema::CachedSchema> loaded;
  /// Without `loaded`: why, as the user reads it (the download error's message).
  std::string failure;
};

/// What a failed download says for an exception thrown in it: "out of memory" for bad_alloc
/// (the one expected, while compiling), the text of another std::exception, else "unknown
/// error".
std::string failure_text(std::exception_ptr error);

/// The body of one download job: fetches `url` through `fetch` with a context built from the
/// lent snapshot and a new empty set of visited URLs. Never throws: an exception escaping
/// `fetch` (bad_alloc while compiling) becomes a failure that says what it was ("out of
/// memory", the exception's text, or "unknown error"), and the lent map comes back either way.
/// Blocking; runs on the blocking pool.
DownloadOutcome run_download_job(const std::string& url, const std::optional<std::string>& proxy,
                                 schema::SchemaCache lent, const SchemaFetcher& fetch) noexcept;

/// Adds to `shared` every entry of `returned` whose URL it does not hold yet; existing entries
/// win. O(entries of `returned`).
void merge_new_entries(schema::SchemaCache& shared, schema::SchemaCache&& returned);

} // namespace server
