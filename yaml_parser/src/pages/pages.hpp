// Advice to the system about the pages of a large buffer. Fresh pages are expensive where the
// server runs: a buffer that is written whole right away brings its pages in with one call.
#pragma once

#include <cstdint>

namespace yaml_parser::pages {

/// The size of a small page.
inline constexpr std::uintptr_t small_page = 4096;

/// Gives `advice` (a `madvise` advice) for the whole pages of `page_size` inside [from, to): the
/// bytes around them belong to other blocks. Only advice: where the system does not follow it,
/// nothing changes.
void advise_inner(const void* from, const void* to, std::uintptr_t page_size, int advice);

/// Brings in the whole small pages inside [from, to) in one call, ahead of writing them.
void prefault(const void* from, const void* to);

} // namespace yaml_parser::pages
