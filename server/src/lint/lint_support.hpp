// What every lint check shares: the depth limit of the tree walks, the shortening of names in
// messages, and the range of a diagnostic kept on the line where its node starts.
// Internal to the validators; the pipeline does not need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp_types/basic.hpp"
#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/pos.hpp"

namespace validation::validators {

/// Levels below a document root (the root is level 0) that the checks examine; deeper nodes are
/// skipped silently. Independent of the loader's nesting limit.
inline constexpr std::size_t kMaxLintDepth = 100;

/// The prefix every standard YAML 1.2 tag starts with (18 bytes, through the colon after the year).
inline constexpr std::string_view kStandardTagPrefix = "tag:yaml.org,2002:";
/// The core-schema tag of empty, "~" and "null"-like plain scalars.
inline constexpr std::string_view kCoreNullTag = "tag:yaml.org,2002:null";

/// Names longer than this many bytes are shortened in messages.
inline constexpr std::size_t kMaxNameBytes = 100;
/// How many characters (Unicode scalar values) a shortened name keeps before "...".
inline constexpr std::size_t kShortenedNameChars = 100;

/// `name` when it has at most 100 bytes, else its first 100 characters (all of them when it has
/// fewer) followed by "...". Allocates the result.
std::string shorten_name(std::string_view name);

/// From the start of `span` to the column of its end placed on the start's line; the end
/// character is never before the start character (a key over several lines would otherwise end
/// before it starts). Columns in Unicode scalar values.
lsp_types::Range single_line_range(const yaml_parser::LineIndex& index, yaml_parser::Span span);

/// An LSP severity number (1 Error, 2 Warning, 3 Information) as the enumeration.
lsp_types::DiagnosticSeverity severity_of(std::uint32_t severity);

} // namespace validation::validators
