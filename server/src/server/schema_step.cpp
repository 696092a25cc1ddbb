// The schema step of a diagnostics run: which schema applies (a plain function of the snapshot),
// getting it compiled (`SchemaService`: from the cache, or a download on the blocking pool) and
// validating the documents against it (a plain function too). A run whose schema must first be
// downloaded publishes what it has, leaves its job and is parked here, in the runner; a task
// outside any job awaits the download and then resumes it, so no job slot is held through a
// download. (Awaitables are made before they are awaited: g++ 12 mishandles temporaries inside a
// co_await operand.)
#include "server/diagnostics_runner.hpp"

#include <exception>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include "comment_directives/modeline.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

#include "schema/choose_schema.hpp"
#include "schema/url_policy.hpp"

namespace server {

namespace {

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

} // namespace

std::optional<std::vector<lsp_types::Diagnostic>>
DiagnosticsRunner::schema_step(const RunPtr& pending) {
  using Kind = schema::SchemaChoice::Kind;
  using Diagnostics = std::vector<lsp_types::Diagnostic>;
  const document_store::Snapshot& snapshot = *pending->snapshot;
  const Settings& settings = pending->settings;
  const auto choices = choice_settings(settings);

  auto choice = schema::choose_schema(snapshot.uri(), snapshot.modelines().schema_url,
                                      snapshot.documents(), choices, nullptr);
  if (choice.kind == Kind::NeedsCatalog) {
    SharedCatalog catalog = schemas_.catalog();
    if (!catalog) {
      // Wait for the catalog unless its download failed a moment ago (or this run waited for
      // it already): then only the catalog could have matched, and it is not there.
      if (pending->waited_for_catalog || schemas_.catalog_failed_recently())
        return Diagnostics{};
      wait_for_download(pending, std::nullopt);
      return std::nullopt;
    }
    choice = schema::choose_schema(snapshot.uri(), snapshot.modelines().schema_url,
                                   snapshot.documents(), choices, catalog.get());
  }
  if (choice.kind == Kind::Off) {
    schemas_.dissociate(snapshot.uri());
    return Diagnostics{};
  }
  if (choice.kind != Kind::Url)
    return Diagnostics{};

  // A schema the user named (a "$schema=" comment or the `schemas` setting) that cannot be had
  // is said on the document; the server's own guesses (Kubernetes, the catalog) only in the log.
  using Source = schema::SchemaChoice::Source;
  const bool from_comment = choice.source == Source::comment;
  const bool user_chosen = from_comment || choice.source == Source::setting;
  auto failed = [&](const std::string& key, const std::string& reason) {
    if (user_chosen)
      return Diagnostics{load_failure(snapshot, from_comment, reason)};
    schemas_.report_failure(key, choice.url, reason);
    return Diagnostics{};
  };

  // A URL the policy refuses changes nothing, not even the association.
  auto checked = schema::validate_and_normalize_url(choice.url);
  if (!checked)
    return failed(choice.url, checked.error().fmt());
  const std::string& normalized = *checked;
  // The association is recorded before the download, so it stays when the download fails.
  schemas_.associate(snapshot.uri(), normalized);

  // The cache: sharing the immutable compiled schema is the copy.
  if (auto schema = schemas_.cached(normalized)) {
    // The validation itself is the caller's, on the pool for a large text.
    pending->validated = true;
    pending->to_validate = std::move(schema);
    return Diagnostics{};
  }
  // After its wait the run takes the download's own answer: a failure said then stands even
  // when a settings change has made the service forget it since.
  if (pending->waited_for_schema)
    return pending->schema_failure.empty() ? Diagnostics{}
                                           : failed(normalized, pending->schema_failure);
  // A recent failure stands for the download.
  if (auto reason = schemas_.recent_failure(normalized))
    return failed(normalized, *reason);
  wait_for_download(pending, normalized);
  return std::nullopt;
}

void DiagnosticsRunner::wait_for_download(const RunPtr& pending, std::optional<std::string> url) {
  const std::string& uri = pending->snapshot->uri();
  parked_.insert_or_assign(uri, pending);
  asio::co_spawn(work_.runtime().io(),
                 await_download(uri, pending->number, std::move(url), pending->settings.http_proxy),
                 [this](std::exception_ptr error) {
                   // Outside any job: its failure is said in the log, as a failed
                   // notification's is.
                   if (error)
                     log_failure("A diagnostics run failed while it waited for a download", error);
                 });
}

asio::awaitable<void> DiagnosticsRunner::await_download(std::string uri, std::uint64_t number,
                                                        std::optional<std::string> url,
                                                        std::optional<std::string> proxy) {
  std::string failure;
  if (url) {
    auto getting = schemas_.get(*url, std::move(proxy));
    auto got = co_await std::move(getting);
    if (!got)
      failure = std::move(got.error());
  } else {
    // A failed catalog is logged by the service; the run only learns that it waited.
    auto getting = schemas_.get_catalog(std::move(proxy));
    co_await std::move(getting);
  }
  auto it = parked_.find(uri);
  if (it == parked_.end() || it->second->number != number)
    co_return; // a newer run of the document took its place
  RunPtr pending = std::move(it->second);
  parked_.erase(it);
  if (url) {
    pending->waited_for_schema = true;
    pending->schema_failure = std::move(failure);
  } else {
    pending->waited_for_catalog = true;
  }
  resume(pending);
}

} // namespace server
