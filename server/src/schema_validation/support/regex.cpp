// Compiling a schema pattern with RE2, or with the backtracking engine where RE2 refuses it, and
// searching with it.
//
// The compiled-size limit: RE2 counts a program in instructions (`ProgramSize()`), each stored
// in 8 bytes, and gives the forward program two thirds of `max_mem` (minus a small fixed header).
// A program's size in bytes is therefore taken as instructions x 8, and the limit of
// `kMaxProgramBytes` (524,288 bytes) is 65,536 instructions, checked after compiling. `max_mem` is
// set to `kRegexMaxMem` (1 MiB, room for about 87,000 instructions), so RE2 itself stops
// compiling soon after the limit instead of building an arbitrarily large program first; the
// rest of that budget is the lazily built automaton's, and when it runs out RE2 falls back to a
// slower search with the same result.
#include "schema_validation/support/regex.hpp"

#include <re2/re2.h>

#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex_backtracking.hpp"
#include "schema_validation/support/regex_rewrite.hpp"

namespace schema_validation::support {
namespace {

constexpr std::size_t kBytesPerInstruction = 8;

} // namespace

SearchResult Regex::search(std::string_view text) const {
  if (code_ != nullptr)
    return search_backtracking(*code_, text);
  if (re_ != nullptr && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re_))
    return SearchResult::match;
  return SearchResult::no_match;
}

std::size_t Regex::program_bytes() const {
  if (code_ != nullptr)
    return backtracking_program_bytes(*code_);
  return re_ == nullptr ? 0 : static_cast<std::size_t>(re_->ProgramSize()) * kBytesPerInstruction;
}

std::optional<Regex> compile_regex(std::string_view pattern) {
  const std::optional<std::string> rewritten = rewrite_pattern(pattern);
  const std::string_view source = rewritten ? std::string_view(*rewritten) : pattern;

  RE2::Options options; // UTF-8, case-sensitive, leftmost-first, unanchored
  options.set_log_errors(false);
  options.set_max_mem(static_cast<int64_t>(kRegexMaxMem));
  auto re = std::make_shared<const RE2>(re2::StringPiece(source.data(), source.size()), options);
  if (re->ok()) {
    Regex result(std::move(re));
    if (result.program_bytes() <= kMaxProgramBytes)
      return result;
  }
  // RE2 refused it (a construct it lacks, or its size): ECMA-262 may still read it.
  return compile_backtracking(source);
}

} // namespace schema_validation::support
