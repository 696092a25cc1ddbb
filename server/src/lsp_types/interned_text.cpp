// Texts that many diagnostics repeat, kept once for the life of the process.
#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "lsp_types/diagnostic.hpp"

namespace lsp_types {

namespace {

// What the process keeps at most (texts, and an allowance per entry for its node and hash), and
// the longest text it keeps: a check on a generated text may name a new key in every message,
// and those must not grow the process for good.
constexpr std::size_t kept_bytes_limit = std::size_t{1} << 20;
constexpr std::size_t longest_kept_text = 256;
constexpr std::size_t entry_allowance = 64;

struct KeptTexts {
  std::mutex mutex;
  // A node's text never moves, not even when the table grows: fixed texts refer to it.
  std::unordered_set<std::string> texts;
  std::size_t bytes = 0;
};

KeptTexts& kept_texts() {
  // Never destroyed: a diagnostic that refers to a kept text may outlive every static.
  static KeptTexts* const kept = new KeptTexts;
  return *kept;
}

// Each thread's last finds by hash: a repeat, the common case, takes no lock (a kept text never
// changes or goes away, so a pointer to it stays good).
struct RecentFind {
  std::size_t hash = 0;
  const std::string* text = nullptr;
};
thread_local std::array<RecentFind, 64> recent_finds;
thread_local std::string joined_scratch;

} // namespace

FixedOrOwnedText FixedOrOwnedText::interned(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (auto part : parts)
    size += part.size();
  if (size == 0 || size > longest_kept_text)
    return joined(parts);
  std::string& text = joined_scratch;
  text.clear();
  for (auto part : parts)
    text.append(part);
  const std::size_t hash = std::hash<std::string>{}(text);
  RecentFind& recent = recent_finds[hash % recent_finds.size()];
  if (recent.text != nullptr && recent.hash == hash && *recent.text == text)
    return fixed(*recent.text);
  KeptTexts& kept = kept_texts();
  {
    std::lock_guard lock(kept.mutex);
    auto found = kept.texts.find(text);
    if (found == kept.texts.end() && kept.bytes + size + entry_allowance <= kept_bytes_limit) {
      found = kept.texts.insert(text).first;
      kept.bytes += size + entry_allowance;
    }
    if (found != kept.texts.end()) {
      recent = RecentFind{hash, &*found};
      return fixed(*found);
    }
  }
  FixedOrOwnedText owned;
  owned.own(text);
  return owned;
}

} // namespace lsp_types
