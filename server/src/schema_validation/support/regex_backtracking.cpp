// PCRE2 for the schema patterns RE2 refuses: lookaround and backreferences, which JSON Schema
// takes from ECMA-262 and real schemas use ("^(?!(?:meta|local)$).*$").
//
// A backtracking engine can take exponential time ("^(a+)+$" against "aaaa...b"), so every search
// runs under three limits (limits.hpp): the match limit counts the engine's steps, the depth
// limit its nested backtracking points, and the heap limit the memory of those points. Any of
// them stops the search with "undecided", which callers treat like a pattern that could not be
// evaluated. The interpreter is used, not the JIT: the limits hold the same way, no executable
// memory is mapped per pattern, and these patterns are the rare ones.
//
// Each thread keeps one match context (the limits) and one match block. PCRE2 keeps the memory
// of its backtracking frames in the match block between searches, so after a thread's first
// search nothing is allocated; the kept memory is at most the heap limit.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "schema_validation/support/regex_backtracking.hpp"

#include <pcre2.h>

#include "schema_validation/support/limits.hpp"

namespace schema_validation::support {
namespace {

// UTF-8 patterns and texts; "$" at the very end only and "[]"/"[^]" as ECMA-262 reads them (and
// as RE2 treats "$"); a text's invalid UTF-8 never matches, as with RE2, instead of failing the
// search; "\C" (one byte inside a character) refused.
constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF |
                                          PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS |
                                          PCRE2_NEVER_BACKSLASH_C;

class MatchState {
public:
  MatchState()
      : context_(pcre2_match_context_create(nullptr)),
        // One pair is enough: only whether it matched is read, and PCRE2 keeps backreferenced
        // groups in its own frames.
        data_(pcre2_match_data_create(1, nullptr)) {
    if (context_ != nullptr) {
      pcre2_set_match_limit(context_, kBacktrackMatchLimit);
      pcre2_set_depth_limit(context_, kBacktrackDepthLimit);
      pcre2_set_heap_limit(context_, kBacktrackHeapLimitKiB);
    }
  }
  ~MatchState() {
    pcre2_match_data_free(data_);
    pcre2_match_context_free(context_);
  }
  MatchState(const MatchState&) = delete;
  MatchState& operator=(const MatchState&) = delete;

  SearchResult search(const pcre2_code& code, std::string_view text) {
    // Without its limits no search runs: an allocation failure here is rarer than any pattern.
    if (context_ == nullptr || data_ == nullptr)
      return SearchResult::undecided;
    const int rc = pcre2_match(&code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                               data_, context_);
    if (rc >= 0)
      return SearchResult::match;
    if (rc == PCRE2_ERROR_NOMATCH)
      return SearchResult::no_match;
    return SearchResult::undecided; // a limit, or any other matching error
  }

private:
  pcre2_match_context* context_;
  pcre2_match_data* data_;
};

struct CodeDeleter {
  void operator()(const pcre2_code* code) const { pcre2_code_free(const_cast<pcre2_code*>(code)); }
};

} // namespace

std::optional<Regex> compile_backtracking(std::string_view source) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   kCompileOptions, &error, &offset, nullptr);
  if (code == nullptr)
    return std::nullopt;
  std::shared_ptr<const pcre2_code> shared(code, CodeDeleter{});
  if (backtracking_program_bytes(*shared) > kMaxProgramBytes)
    return std::nullopt;
  return Regex(std::move(shared));
}

SearchResult search_backtracking(const pcre2_code& code, std::string_view text) {
  static thread_local MatchState state;
  return state.search(code, text);
}

std::size_t backtracking_program_bytes(const pcre2_code& code) {
  std::size_t size = 0;
  if (pcre2_pattern_info(&code, PCRE2_INFO_SIZE, &size) != 0)
    return 0;
  return size;
}

} // namespace schema_validation::support
