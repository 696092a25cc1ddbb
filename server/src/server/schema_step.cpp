// The schema step of a diagnostics run: which schema applies (a plain function of the snapshot),
// getting it compiled (from the cache or a download on the blocking pool) and validating the
// documents against it (a plain function too). Every lock is held for one map operation;
// downloads run with none held. A URL is downloaded once at a time, by a detached task that
// every run needing it waits for on a list (not in a job slot), and a failure is remembered for
// a while, so a dead host costs one request per pause, not one per edit. (Awaitables are made
// before they are awaited: g++ 12 mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"

#include <exception>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "comment_directives/modeline.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

#include "schema/choose_schema.hpp"
#include "schema/url_policy.hpp"
#include "schema_validation/validate_documents.hpp"
#include "server/schema_lending.hpp"
#include "yaml_parser/expected.hpp"

namespace server {

namespace {

// A catalog download's outcome as the job hands it back: the parsed catalog, or the text that
// goes into the log message.
using CatalogOutcome = yaml_parser::Expected<SharedCatalog, std::string>;

CatalogOutcome fetch_catalog_job(const std::optional<std::string>& proxy) noexcept {
  try {
    auto result = schema::fetch_schemastore_catalog(proxy);
    if (result)
      return std::make_shared<const schema::SchemaStoreCatalog>(std::move(*result));
    return yaml_parser::unexpected(result.error().fmt());
  } catch (const std::exception& e) {
    // Only bad_alloc can get here; a failed download is reported the same way as any other.
    return yaml_parser::unexpected(std::string(e.what()));
  } catch (...) {
    return yaml_parser::unexpected(std::string("unknown error"));
  }
}

schema::ChoiceSettings choice_settings(const Settings& settings) {
  schema::ChoiceSettings out;
  out.associations.reserve(settings.schemas.size());
  for (const auto& [url, pattern] : settings.schemas)
    out.associations.push_back({pattern, url});
  out.kubernetes_version = settings.effective_kubernetes_version();
  out.schema_store = settings.effective_schema_store();
  return out;
}

// The Warning of a schema that the user associated but that could not be had: on the comment's
// line for a "$schema=" comment (the first of the first ten lines that carries the value the
// snapshot read), on the document's first line for the `schemas` setting.
lsp_types::Diagnostic load_failure(const document_store::Snapshot& snapshot, bool from_comment,
                                   const std::string& reason) {
  const auto& index = snapshot.line_index();
  const auto& url = snapshot.modelines().schema_url;
  std::uint32_t line = 0;
  const std::uint32_t searched = from_comment ? std::min<std::uint32_t>(index.line_count(), 10) : 0;
  for (std::uint32_t i = 0; i < searched; ++i) {
    const auto start = index.line_start(i);
    if (comment_directives::extract_schema_url(
            snapshot.text().substr(start, index.line_end(i) - start)) == url) {
      line = i;
      break;
    }
  }
  return lsp_types::make_diagnostic(
      lsp_types::range_of(index, {index.line_start(line), index.line_end(line)}),
      lsp_types::DiagnosticSeverity::Warning, std::string(lsp_types::codes::schema_load_failed),
      "Schema could not be loaded: " + reason);
}

// Puts `pending` on a waiting list. An older run of the same document leaves it: only the newest
// can still publish, so a dead host does not gather one waiting snapshot per edit.
// Forgets failures older than the pause once there are many, so a session that meets many
// failing URLs keeps only the recent ones.
template <class Failed>
void forget_old_failures(Failed& failed, std::chrono::steady_clock::time_point now,
                         std::chrono::seconds pause) {
  if (failed.size() > 64)
    std::erase_if(failed, [&](const auto& entry) { return now - entry.second.at >= pause; });
}

template <class Run>
void join(std::vector<std::shared_ptr<Run>>& waiting, const std::shared_ptr<Run>& pending) {
  std::erase_if(waiting, [&](const auto& other) {
    return other->snapshot->uri() == pending->snapshot->uri() && other->run < pending->run;
  });
  waiting.push_back(pending);
}

} // namespace

std::optional<std::vector<lsp_types::Diagnostic>>
Backend::schema_step(const SchemaRunPtr& pending) {
  using Kind = schema::SchemaChoice::Kind;
  using Diagnostics = std::vector<lsp_types::Diagnostic>;
  const document_store::Snapshot& snapshot = *pending->snapshot;
  const Settings& settings = pending->settings;
  const auto choices = choice_settings(settings);
  const auto now = std::chrono::steady_clock::now();

  auto choice = schema::choose_schema(snapshot.uri(), snapshot.modelines().schema_url,
                                      snapshot.documents(), choices, nullptr);
  if (choice.kind == Kind::NeedsCatalog) {
    SharedCatalog catalog = schemastore_catalog_;
    if (!catalog) {
      // Wait for the catalog unless its download failed a moment ago (or this run waited for
      // it already): then only the catalog could have matched, and it is not there.
      Downloads& d = downloads_;
      if (pending->waited_for_catalog ||
          (d.catalog_failed_at && now - *d.catalog_failed_at < failed_download_pause))
        return Diagnostics{};
      const bool start = !d.catalog;
      if (start)
        d.catalog.emplace();
      join(*d.catalog, pending);
      pending->waited_for_catalog = true;
      if (start)
        spawn_download(download_catalog(settings.http_proxy));
      return std::nullopt;
    }
    choice = schema::choose_schema(snapshot.uri(), snapshot.modelines().schema_url,
                                   snapshot.documents(), choices, catalog.get());
  }
  if (choice.kind == Kind::Off) {
    document_schemas_.erase(snapshot.uri());
    return Diagnostics{};
  }
  if (choice.kind != Kind::Url)
    return Diagnostics{};

  // A schema the user named (a "$schema=" comment or the `schemas` setting) that cannot be had
  // is said on the document; the server's own guesses (Kubernetes, the catalog) only in the log.
  using Source = schema::SchemaChoice::Source;
  const bool from_comment = choice.source == Source::comment;
  const bool user_chosen = from_comment || choice.source == Source::setting;
  // Why the schema is not there: a Warning on the document, or the log message once per failure.
  auto failed = [&](const std::string& key, const std::string& reason) {
    if (user_chosen)
      return Diagnostics{load_failure(snapshot, from_comment, reason)};
    Downloads& d = downloads_;
    forget_old_failures(d.failed, now, failed_download_pause);
    auto [it, added] = d.failed.try_emplace(key, FailedDownload{now, reason, false});
    if (!added && now - it->second.at >= failed_download_pause)
      it->second = FailedDownload{now, reason, false};
    const bool log = !it->second.logged;
    it->second.logged = true;
    if (log)
      log_warning("Schema " + choice.url + " could not be loaded: " + reason);
    return Diagnostics{};
  };

  // A URL the policy refuses changes nothing, not even the association.
  auto checked = schema::validate_and_normalize_url(choice.url);
  if (!checked)
    return failed(choice.url, checked.error().fmt());
  const std::string& normalized = *checked;
  // The association is recorded before the download, so it stays when the download fails.
  document_schemas_.insert_or_assign(snapshot.uri(), normalized);

  // The cache: sharing the immutable compiled schema is the copy.
  const auto* hit = schema_cache_.find(normalized);
  if (hit && hit->schema) {
    // The validation itself is the caller's, on the pool for a large text.
    pending->validated = true;
    pending->to_validate = hit->schema;
    return Diagnostics{};
  }

  // A recent failure stands for the download; otherwise join the one in flight or start it.
  Downloads& d = downloads_;
  if (auto it = d.failed.find(normalized);
      it != d.failed.end() && now - it->second.at < failed_download_pause) {
    const std::string reason = it->second.reason;
    return failed(normalized, reason);
  }
  if (pending->waited_for_schema)
    return Diagnostics{}; // waited once and the cache still lacks it
  auto [it, added] = d.schemas.try_emplace(normalized);
  join(it->second, pending);
  pending->waited_for_schema = true;
  if (added)
    spawn_download(download_schema(normalized, settings.http_proxy));
  return std::nullopt;
}

asio::awaitable<void> Backend::download_schema(std::string normalized,
                                               std::optional<std::string> proxy) {
  // Download on the blocking pool with a snapshot of the cache: the shared cache stays whole for
  // every other run and query meanwhile.
  schema::SchemaCache lent = schema_cache_;
  auto job = runtime_.run_blocking(
      [url = normalized, proxy = std::move(proxy), lent = std::move(lent)]() mutable {
        return run_download_job(url, proxy, std::move(lent), schema::fetch_schema_raw);
      });
  DownloadOutcome outcome = co_await std::move(job);

  // Merge back what the references pulled in, whatever the outcome.
  merge_new_entries(schema_cache_, std::move(outcome.lent));
  if (outcome.loaded)
    schema_cache_.insert(normalized, outcome.loaded->raw, outcome.loaded->schema);
  std::vector<SchemaRunPtr> waiting;
  const auto now = std::chrono::steady_clock::now();
  Downloads& d = downloads_;
  if (auto it = d.schemas.find(normalized); it != d.schemas.end()) {
    waiting = std::move(it->second);
    d.schemas.erase(it);
  }
  forget_old_failures(d.failed, now, failed_download_pause);
  if (!outcome.loaded)
    d.failed.insert_or_assign(normalized, FailedDownload{now, std::move(outcome.failure), false});
  for (const auto& pending : waiting)
    resume(pending);
}

asio::awaitable<void> Backend::download_catalog(std::optional<std::string> proxy) {
  auto job = runtime_.run_blocking([proxy = std::move(proxy)] { return fetch_catalog_job(proxy); });
  CatalogOutcome outcome = co_await std::move(job);

  if (outcome) {
    // Another run may have stored one meanwhile; the newer download replaces it.
    schemastore_catalog_ = *outcome;
  } else {
    // Sent before the waiting runs publish: notifications leave in the order they are sent.
    log_warning("SchemaStore catalog fetch failed: " + outcome.error());
  }
  std::vector<SchemaRunPtr> waiting;
  Downloads& d = downloads_;
  if (d.catalog)
    waiting = std::move(*d.catalog);
  d.catalog.reset();
  if (!outcome)
    d.catalog_failed_at = std::chrono::steady_clock::now();
  for (const auto& pending : waiting)
    resume(pending);
}

void Backend::spawn_download(asio::awaitable<void> download) {
  // A download task is outside any job: should it fail (out of memory while merging), the
  // failure is said in the log and the waiting runs stay as they published.
  asio::co_spawn(runtime_.io(), std::move(download), [this](std::exception_ptr error) {
    if (error)
      log_failure("A schema download failed", error);
  });
}

void Backend::log_warning(std::string message) {
  client_.send_notification("window/logMessage",
                            nlohmann::json{{"type", 2}, {"message", std::move(message)}});
}

} // namespace server
