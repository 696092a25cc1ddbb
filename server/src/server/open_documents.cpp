#include "server/open_documents.hpp"

#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

namespace server {

OpenDocuments::Parse::Parse(asio::io_context& io)
    : wake(io, asio::steady_timer::time_point::max()) {}

OpenDocuments::OpenDocuments(PureWork work, std::function<void(const std::string&)> released)
    : work_(std::move(work)), released_(std::move(released)) {}

void OpenDocuments::set_column_unit(yaml_parser::ColumnUnit unit) { column_unit_ = unit; }

yaml_parser::ColumnUnit OpenDocuments::column_unit() const { return column_unit_; }

std::uint64_t OpenDocuments::texts_parsed() const { return texts_parsed_; }

document_store::SharedSnapshot
OpenDocuments::build(std::string uri, std::optional<std::int64_t> version, std::string text) {
  ++texts_parsed_;
  return document_store::Snapshot::build(std::move(uri), version, std::move(text), column_unit_);
}

bool OpenDocuments::is_open(const std::string& uri) const {
  if (store_.contains(uri))
    return true;
  const auto it = pending_.find(uri);
  return it != pending_.end() && it->second.opens;
}

bool OpenDocuments::first_unopened_change(const std::string& uri) {
  if (unopened_changes_.size() >= kUnopenedChangesRemembered)
    return false;
  return unopened_changes_.insert(uri).second;
}

void OpenDocuments::set_text(std::string uri, std::uint64_t run,
                             std::optional<std::int64_t> version, std::string text, bool opens) {
  if (opens)
    unopened_changes_.erase(uri);
  // A change that replaces an opened text not stored yet still opens the document.
  auto it = pending_.find(uri);
  if (it != pending_.end() && it->second.opens)
    opens = true;
  pending_.insert_or_assign(std::move(uri), Pending{run, version, std::move(text), opens, nullptr});
}

std::shared_ptr<OpenDocuments::Parse> OpenDocuments::start(const std::string& uri,
                                                           Pending& pending) {
  // The stored snapshot is of an older text and no query may see it any more: freeing it first
  // means the two trees are never alive together, and the new one reuses the old one's memory.
  // It is freed where the new text is parsed, just before: a large tree takes a while to free.
  document_store::SharedSnapshot older = store_.find(uri);
  store_.release(uri);
  released_(uri);
  auto parse = std::make_shared<Parse>(work_.runtime().io());
  pending.parse = parse;
  ++texts_parsed_;
  std::string text = std::move(pending.text);
  const auto version = pending.version;
  const auto unit = column_unit_;
  // Runs on whichever thread parses; touches nothing but its own values and `parse`.
  auto body = [parse, uri, version, unit](std::string text, document_store::SharedSnapshot older) {
    older.reset();
    document_store::SharedSnapshot snapshot;
    std::exception_ptr error;
    try {
      snapshot = document_store::Snapshot::build(uri, version, std::move(text), unit);
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(parse->mutex);
    parse->snapshot = std::move(snapshot);
    parse->error = error;
  };
  if (!work_.off_thread(text.size())) {
    body(std::move(text), std::move(older));
    parsed(uri, parse);
    return parse;
  }
  // The io_context is kept busy meanwhile: its run must not end while a result is on its way.
  // The pool thread touches nothing of `this`: after serving ended the documents may be gone,
  // and the handler it posts then never runs.
  asio::io_context& io = work_.runtime().io();
  asio::post(work_.runtime().pool(),
             [this, &io, body = std::move(body), text = std::move(text), older = std::move(older),
              uri, parse, busy = asio::make_work_guard(io)]() mutable {
               body(std::move(text), std::move(older));
               asio::post(io, [this, uri, parse] { parsed(uri, parse); });
               busy.reset();
             });
  return parse;
}

void OpenDocuments::parsed(const std::string& uri, const std::shared_ptr<Parse>& parse) {
  auto it = pending_.find(uri);
  if (it != pending_.end() && it->second.parse == parse) {
    std::lock_guard lock(parse->mutex);
    if (parse->snapshot) {
      if (it->second.opens)
        store_.open(parse->snapshot);
      else
        store_.change(parse->snapshot); // a URI not open stores nothing
    } else {
      // Failed: the text is gone with it; the document keeps no snapshot until its next text.
      pending_.erase(it);
    }
  }
  parse->delivered = true;
  parse->wake.cancel();
}

document_store::SharedSnapshot OpenDocuments::result_of(Parse& parse) {
  std::lock_guard lock(parse.mutex);
  if (parse.error)
    std::rethrow_exception(parse.error);
  return parse.snapshot;
}

asio::awaitable<document_store::SharedSnapshot> OpenDocuments::current(const std::string& uri) {
  auto it = pending_.find(uri);
  if (it == pending_.end())
    co_return store_.find(uri);
  std::shared_ptr<Parse> parse = it->second.parse;
  if (!parse)
    parse = start(uri, it->second);
  if (!parse->delivered) {
    // The timer never expires: it is cancelled once the result is stored.
    asio::error_code ignored;
    auto token = asio::redirect_error(asio::use_awaitable, ignored);
    co_await parse->wake.async_wait(token);
    if (!parse->delivered)
      co_return nullptr; // the job itself was cancelled: nobody wants the answer
  }
  co_return result_of(*parse);
}

asio::awaitable<std::vector<document_store::SharedSnapshot>> OpenDocuments::all() {
  std::vector<std::string> uris;
  uris.reserve(pending_.size());
  for (const auto& entry : pending_)
    uris.push_back(entry.first);
  for (const auto& uri : uris) {
    auto parsing = current(uri);
    co_await std::move(parsing);
  }
  co_return store_.all_documents();
}

void OpenDocuments::settle(const std::string& uri, std::uint64_t run) {
  auto it = pending_.find(uri);
  if (it != pending_.end() && it->second.run == run)
    pending_.erase(it);
}

void OpenDocuments::close(const std::string& uri) {
  unopened_changes_.erase(uri);
  pending_.erase(uri);
  store_.remove(uri);
}

} // namespace server
