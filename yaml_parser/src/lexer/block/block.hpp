// Block scalars ("|" literal, ">" folded): the header reader and the chomping step. The scanners
// themselves are `Lexer` methods (block.cpp).
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/event.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace yaml_parser::lexer::block {

struct BlockHeader {
  std::optional<std::uint8_t> indent; ///< indentation indicator 1-9
  Chomp chomp = Chomp::Clip;
};

/// Reads the header after "|" or ">" (`text` runs to the end of the line's content);
/// `indicator` is the position of the "|" or ">".
std::variant<BlockHeader, Error> parse_block_header(std::string_view text, Pos indicator);

/// `value` holds the content lines, each with its break (the last line of a text that ends
/// without one has none). Strip removes one final LF; Clip leaves the value as it is (the last
/// content line's break, if it had one); Keep appends one LF per trailing blank line that ended
/// with a break.
std::string apply_chomping(std::string value, std::size_t trailing_blank_lines, Chomp chomp);

} // namespace yaml_parser::lexer::block
