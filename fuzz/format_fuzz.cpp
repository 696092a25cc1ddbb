// The YAML formatter on random texts with random options, checked by independent means (the
// parser's event stream read into a tree of its own, comments found by a scanner of its own;
// nothing of the formatter's own checks): a text that does not load comes back unchanged; any
// other answer that differs from the text loads, holds the same data and every comment (a text
// of comments only included: an empty answer for it is a finding), writes no quoted scalar
// plain where YAML 1.1 readers see something else, ends no line in a blank and formats to
// itself. Ranges of 1 to 4 lines are formatted with the same rule for the edit applied, Enter is
// pressed at a line end and the on-type answer may only indent the new line without changing
// the data, and each document's root laid out alone loads back to its data. Wherever libyaml
// reads the text, it reads every formatted answer (whole or range) as it read the text: the
// same events, values and YAML 1.1 kinds of scalars. The first two bytes choose the options;
// the rest of the input, hashed, chooses the ranges and positions.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "editing/on_type/on_type_formatting.hpp"
#include "independent_check.hpp"
#include "libyaml_reading.hpp"

#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fmt = editing::formatter;
namespace ind = editing::formatter::independent;

[[noreturn]] void finding(const std::string& what, std::string_view text, std::string_view answer) {
  std::cerr << "finding: " << what << "\n  input:  " << ind::escaped(text)
            << "\n  answer: " << ind::escaped(answer) << "\n";
  std::abort();
}

std::uint64_t hash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : text)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::uint64_t next(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 64 * 1024)
    return 0;
  fmt::YamlFormatOptions options;
  const std::uint8_t a = data[0];
  const std::uint8_t b = data[1];
  options.indent_width = a & 7;
  options.print_width = 10 + (b & 63);
  options.single_quote = (a & 8) != 0;
  options.preserve_quotes = (a & 16) != 0;
  options.bracket_spacing = (a & 32) == 0;
  options.enforce_block_style = (a & 64) != 0;
  options.remove_duplicate_keys = (a & 128) != 0;
  options.indent_sequences = (b & 64) == 0;
  options.yaml_version = (b & 128) != 0 ? fmt::YamlVersion::V1_1 : fmt::YamlVersion::V1_2;
  options.line_ending = static_cast<editing::LineEnding>((a >> 1) % 3);
  options.insert_final_newline = (b & 1) == 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string out = fmt::format_yaml(text, options);
  auto docs = yaml_parser::loader::load(text);
  if (!docs) {
    if (out != text)
      finding("a text that does not load was changed", text, out);
    return 0;
  }
  const ind::Reading original = ind::read(text);
  if (!original.ok())
    return 0; // the loader and the event stream disagree: not the formatter's matter
  std::optional<ind::Reading> deduped;
  if (options.remove_duplicate_keys) {
    deduped = original;
    if (!ind::remove_duplicate_keys(*deduped))
      deduped.reset();
  }
  const ind::Reading* dedup = deduped ? &*deduped : nullptr;
  const auto outside = libyaml_reading::read(text);

  // The whole text. Giving it back unchanged keeps everything; any other answer is checked,
  // an empty one for a text of comments included.
  if (out != text) {
    if (auto why = ind::check_candidate(original, dedup, out); !why.empty())
      finding("format: " + why, text, out);
    if (const auto blanks = ind::lines_ending_in_blank(out); !blanks.empty())
      finding("format: line " + std::to_string(blanks.front() + 1) + " ends in a blank", text, out);
    if (const std::string again = fmt::format_yaml(out, options); again != out)
      finding("format: formatting the output again changes it", text, again);
    // Removing duplicate keys changes what every reader reads, by request.
    if (auto why = libyaml_reading::compare(dedup == nullptr ? outside : std::nullopt, out);
        !why.empty())
      finding("format: " + why, text, out);
  }

  std::uint64_t state = hash(text) | 1;
  const std::uint32_t lines = ind::line_count(text);

  // Ranges of 1 to 4 lines: the edit applied keeps the data and comments, or there is none.
  for (int i = 0; i < 2 && lines > 0; ++i) {
    const auto first = static_cast<std::uint32_t>(next(state) % lines);
    const auto last = std::min<std::uint32_t>(lines - 1, first + next(state) % 4);
    const auto edit = fmt::format_range(text, options, first, last);
    if (!edit)
      continue;
    const std::string applied =
        ind::replace_lines(text, edit->start_line, edit->end_line, edit->new_text);
    const std::string where =
        "range " + std::to_string(first + 1) + "-" + std::to_string(last + 1) + " (edit of lines " +
        std::to_string(edit->start_line + 1) + "-" + std::to_string(edit->end_line) + "): ";
    // Range formatting removes no duplicate keys (that would change data outside the range).
    if (auto why = ind::check_candidate(original, nullptr, applied); !why.empty())
      finding(where + why, text, applied);
    if (auto why = libyaml_reading::compare(outside, applied); !why.empty())
      finding(where + why, text, applied);
    const std::uint32_t edited_end =
        edit->start_line + ind::line_count(edit->new_text) +
        (edit->new_text.empty() || edit->new_text.back() == '\n' || edit->new_text.back() == '\r'
             ? 0
             : 1);
    for (const auto line : ind::lines_ending_in_blank(applied))
      if (line >= edit->start_line && line < edited_end)
        finding(where + "line " + std::to_string(line + 1) + " ends in a blank", text, applied);
  }

  // Enter at the end of a line (the editor may have copied the line's indentation already):
  // the answer only replaces blanks before the cursor with blanks, and the data stays that of
  // the text with the plain line break.
  if (lines > 0) {
    const auto starts = ind::line_starts(text);
    const auto line = static_cast<std::uint32_t>(next(state) % lines);
    std::size_t end = starts[line + 1];
    while (end > starts[line] && (text[end - 1] == '\n' || text[end - 1] == '\r'))
      --end;
    std::string blanks;
    if (next(state) % 2 == 0)
      for (std::size_t i = starts[line]; i < end && text[i] == ' '; ++i)
        blanks += ' ';
    const std::string typed =
        std::string(text.substr(0, end)) + "\n" + blanks + std::string(text.substr(end));
    if (auto typed_docs = yaml_parser::loader::load(typed)) {
      const yaml_parser::LineIndex typed_index(typed);
      const std::size_t at = end + 1; // the new line's start
      const auto cursor = static_cast<std::uint32_t>(at + blanks.size());
      const auto edits = editing::on_type_formatting::format_on_type(
          typed_index, *typed_docs, cursor, "\n", static_cast<std::uint32_t>(options.indent_width));
      const std::string where = "on-type after line " + std::to_string(line + 1) + ": ";
      for (const auto& edit : edits) {
        if (edit.span.start != at || edit.span.end > cursor || edit.span.end < edit.span.start ||
            edit.new_text.find_first_not_of(' ') != std::string::npos)
          finding(where + "the edit (bytes " + std::to_string(edit.span.start) + "-" +
                      std::to_string(edit.span.end) + ", " + ind::escaped(edit.new_text) +
                      ") changes more than the blanks before the cursor",
                  typed, edit.new_text);
      }
      if (edits.size() == 1) {
        const std::string applied = typed.substr(0, edits[0].span.start) + edits[0].new_text +
                                    typed.substr(edits[0].span.end);
        // The reference is the text with the bare line break: blanks the editor copied onto
        // the new line may themselves change a block scalar's value.
        const std::string bare =
            std::string(text.substr(0, end)) + "\n" + std::string(text.substr(end));
        const ind::Reading before = ind::read(bare);
        if (before.ok() && yaml_parser::loader::load(bare))
          if (auto why = ind::check_candidate(before, nullptr, applied); !why.empty())
            finding(where + why, typed, applied);
      } else if (edits.size() > 1) {
        finding(where + "more than one edit", typed, "");
      }
    }
  }

  // Enter pressed in the middle of a line that already holds text before the cursor: no edit
  // may remove that text.
  if (lines > 1) {
    const auto starts = ind::line_starts(text);
    const auto line = 1 + static_cast<std::uint32_t>(next(state) % (lines - 1));
    std::size_t ascii = starts[line];
    while (ascii < starts[line + 1] && static_cast<unsigned char>(text[ascii]) < 0x80 &&
           text[ascii] != '\n' && text[ascii] != '\r')
      ++ascii;
    const auto character = static_cast<std::uint32_t>(next(state) % (ascii - starts[line] + 1));
    const yaml_parser::LineIndex index(text);
    const auto cursor = static_cast<std::uint32_t>(starts[line] + character);
    const auto edits = editing::on_type_formatting::format_on_type(
        index, *docs, cursor, "\n", static_cast<std::uint32_t>(options.indent_width));
    for (const auto& edit : edits) {
      if (edit.span.start != starts[line] || edit.span.end > cursor ||
          edit.span.end < edit.span.start ||
          text.substr(edit.span.start, edit.span.end - edit.span.start).find_first_not_of(" \t") !=
              std::string::npos ||
          edit.new_text.find_first_not_of(' ') != std::string::npos)
        finding("on-type at line " + std::to_string(line + 1) + ", character " +
                    std::to_string(character) + ": the edit (bytes " +
                    std::to_string(edit.span.start) + "-" + std::to_string(edit.span.end) + ", " +
                    ind::escaped(edit.new_text) + ") replaces more than blanks before the cursor",
                text, edit.new_text);
    }
  }

  // Each document's root laid out alone must load back to the same data (aliases inside a
  // root refer to anchors inside it).
  for (std::size_t d = 0; d < docs->size(); ++d) {
    const auto& doc = (*docs)[d];
    const std::string alone = fmt::format_subtree(doc.root, options, static_cast<unsigned>(b & 6));
    if (!alone.empty() && (alone.back() == '\n' || alone.back() == '\r'))
      finding("subtree ends with a line break", text, alone);
    // An empty text stands for an empty scalar where it is put; alone it holds no document.
    // A tag made through a %TAG handle may resolve to a text that has no form without its
    // directive; a node laid out alone cannot write it (the code actions that lay nodes out
    // alone reload their edits and offer nothing then).
    if ((b & 6) != 0 || alone.empty() || !doc.tag_directives.empty() || d >= original.roots.size())
      continue;
    // The text replaces the node's span, and a line break follows it there: a block scalar
    // that ends the text without one would read without its final line break.
    const ind::Reading back = ind::read(alone + "\n");
    if (!back.ok() || back.roots.size() != 1)
      finding("subtree does not load: " + back.error, text, alone);
    if (auto why = ind::compare_document(original, d, back, 0); !why.empty())
      finding("subtree loads to other data: " + why, text, alone);
  }
  return 0;
}
