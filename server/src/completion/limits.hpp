// The bounds of completion. Each cuts silently: the answer gets shorter, never an error.
#pragma once

#include <cstddef>

namespace completion::limits {

/// Items in one answer; the two answers made only of schema items may hold one more (the
/// "(all required)" snippet after 100 property items).
inline constexpr std::size_t max_items = 100;
/// Levels of allOf / anyOf / oneOf nesting walked when property names are collected (depth 0
/// to 19 are read).
inline constexpr std::size_t max_branch_depth = 20;
/// Branches tried per schema level, allOf, anyOf and oneOf together in that order, when a key
/// path is resolved and when property items are collected.
inline constexpr std::size_t max_branch_tries = 20;
/// Schema records one path resolution or one property collection may visit in all. The
/// per-level bounds above still allow work exponential in the nesting when compiled records are
/// shared (a "$ref" used by every branch); past this many visits the walk stops where it is.
inline constexpr std::size_t max_schema_visits = 10000;
/// Characters (Unicode scalar values) of an enum label and of a description; longer texts keep
/// one character less and end in "…".
inline constexpr std::size_t max_enum_label_chars = 50;
inline constexpr std::size_t max_description_chars = 200;

} // namespace completion::limits
