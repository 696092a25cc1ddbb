// The per-thread cache behind `get_regex`: pattern text -> compiled expression or "does not
// compile". Bounded by entry count and by bytes (see limits.hpp), least recently used out first.
// Eviction cannot be observed: compiling is deterministic, so a pattern asked for again after
// its entry was dropped gives the same answer, only later.
#include <list>
#include <string>
#include <unordered_map>

#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"

namespace schema_validation::support {
namespace {

struct CacheEntry {
  std::string pattern;
  std::optional<Regex> regex;
  std::size_t bytes = 0;
};

class RegexCache {
public:
  std::optional<Regex> get(std::string_view pattern) {
    if (const auto found = index_.find(pattern); found != index_.end()) {
      // Move to the front: most recently used.
      entries_.splice(entries_.begin(), entries_, found->second);
      return found->second->regex;
    }
    std::optional<Regex> regex = compile_regex(pattern);
    const std::size_t bytes = pattern.size() + (regex ? regex->program_bytes() : 0);
    while (!entries_.empty() &&
           (entries_.size() >= kRegexCacheMaxEntries || bytes_ + bytes > kRegexCacheMaxBytes)) {
      evict_oldest();
    }
    // An entry alone always stays: programs are at most kMaxProgramBytes and callers keep
    // patterns to kMaxPatternBytes, far below kRegexCacheMaxBytes.
    entries_.push_front(CacheEntry{std::string(pattern), regex, bytes});
    index_.emplace(entries_.front().pattern, entries_.begin());
    bytes_ += bytes;
    return regex;
  }

  RegexCacheStats stats() const { return RegexCacheStats{entries_.size(), bytes_}; }

private:
  void evict_oldest() {
    const CacheEntry& oldest = entries_.back();
    bytes_ -= oldest.bytes;
    index_.erase(std::string_view(oldest.pattern));
    entries_.pop_back();
  }

  // Most recently used first. List nodes never move, so the index keys (views of the entries'
  // own pattern strings) stay valid until the entry is erased.
  std::list<CacheEntry> entries_;
  std::unordered_map<std::string_view, std::list<CacheEntry>::iterator> index_;
  std::size_t bytes_ = 0;
};

} // namespace

// One cache per thread: threads never share or wait for it. Created empty on the thread's first
// lookup and dropped when the thread ends.
static thread_local RegexCache REGEX_CACHE;

std::optional<Regex> get_regex(std::string_view pattern) { return REGEX_CACHE.get(pattern); }

RegexCacheStats regex_cache_stats() { return REGEX_CACHE.stats(); }

} // namespace schema_validation::support
