// The open documents and their texts not parsed yet. A new text waits here as the URI's pending
// text until a run or a query needs its snapshot; a text that a newer one replaces first is never
// parsed. The parse of a large text runs on the blocking pool while the protocol thread goes on
// with other jobs; whoever needs that document meanwhile awaits the one parse in flight, so a
// query never sees a text older than a change that came before it. Touched only on the protocol
// thread, so it needs no lock; only a parse's result crosses threads.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>

#include "document_store/document_store.hpp"
#include "server/pure_work.hpp"
#include "yaml_parser/pos.hpp"

namespace server {

class OpenDocuments {
public:
  /// `released(uri)` is called when the stored snapshot of `uri` is let go because a newer text
  /// is about to be parsed: what was derived from the older text (its diagnostics) goes too, so
  /// that the old and the new tree are never alive together.
  OpenDocuments(PureWork work, std::function<void(const std::string& uri)> released);

  /// The column unit every later snapshot counts in (set at `initialize`).
  void set_column_unit(yaml_parser::ColumnUnit unit);
  yaml_parser::ColumnUnit column_unit() const;

  /// A new text of `uri` from the run numbered `run`: didOpen (`opens`: stored whether or not
  /// the URI was open) or didChange (stored only for an open URI). Replaces an earlier pending
  /// text of the URI, which is then never parsed.
  void set_text(std::string uri, std::uint64_t run, std::optional<std::int64_t> version,
                std::string text, bool opens);

  /// Whether `uri` was opened and not closed since (its text may still wait to be parsed).
  bool is_open(const std::string& uri) const;
  /// Whether a change of `uri`, which is not open, is the first one seen since it was last
  /// opened or closed: such changes are ignored and said once. At most
  /// `kUnopenedChangesRemembered` URIs are remembered; past that none is said again.
  bool first_unopened_change(const std::string& uri);
  static constexpr std::size_t kUnopenedChangesRemembered = 1000;

  /// The current snapshot of `uri` (a normalized URL text): its pending text is parsed first, on
  /// the pool when large; a parse in flight is awaited, never started twice. Null for a URI that
  /// is not open. Rethrows what a failed parse threw (the pending text is gone then).
  asio::awaitable<document_store::SharedSnapshot> current(const std::string& uri);
  /// Every pending text parsed, then the snapshot of every open document, in the map's order.
  asio::awaitable<std::vector<document_store::SharedSnapshot>> all();

  /// The run numbered `run` has its snapshot: the URI's pending entry goes, unless a newer text
  /// replaced it meanwhile.
  void settle(const std::string& uri, std::uint64_t run);
  /// Forgets the URI, its snapshot and its pending text; a parse in flight stores nothing.
  void close(const std::string& uri);

  /// A snapshot of `text`, parsed here and now in the agreed unit; stores nothing.
  document_store::SharedSnapshot build(std::string uri, std::optional<std::int64_t> version,
                                       std::string text);
  /// Texts parsed into snapshots so far.
  std::uint64_t texts_parsed() const;

private:
  /// One parse of a pending text. The parsing thread writes the result under the mutex; the
  /// protocol thread wakes the jobs awaiting it by cancelling `wake`.
  struct Parse {
    explicit Parse(asio::io_context& io);
    std::mutex mutex;
    document_store::SharedSnapshot snapshot;
    std::exception_ptr error;
    /// Protocol thread only: set, and `wake` cancelled, once the result is stored.
    bool delivered = false;
    asio::steady_timer wake;
  };
  struct Pending {
    std::uint64_t run = 0;
    std::optional<std::int64_t> version;
    std::string text; // moved into the parse once it starts
    bool opens = false;
    std::shared_ptr<Parse> parse; // set once started
  };

  /// Starts the parse of a pending text that has none yet (inline for a small text).
  std::shared_ptr<Parse> start(const std::string& uri, Pending& pending);
  /// Back on the protocol thread: stores the snapshot when the parse is still the URI's, and
  /// wakes whoever awaits it.
  void parsed(const std::string& uri, const std::shared_ptr<Parse>& parse);
  /// The result of a delivered parse; rethrows what it threw.
  static document_store::SharedSnapshot result_of(Parse& parse);

  PureWork work_;
  std::function<void(const std::string&)> released_;
  document_store::DocumentStore store_;
  std::unordered_map<std::string, Pending> pending_;
  std::unordered_set<std::string> unopened_changes_; // URIs whose ignored change was said
  yaml_parser::ColumnUnit column_unit_ = yaml_parser::ColumnUnit::ScalarValues;
  std::uint64_t texts_parsed_ = 0;
};

} // namespace server
