// The YAML formatter on random texts with random options: whatever it returns must load to the
// same data as the input, keep every comment and format to itself (a text that does not load
// must come back unchanged); every document's root formatted alone must load to its data. The
// first two bytes choose the options.
#include "corpus_support.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 64 * 1024)
    return 0;
  using editing::formatter::YamlFormatOptions;
  YamlFormatOptions options;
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
  options.yaml_version = (b & 128) != 0 ? editing::formatter::YamlVersion::V1_1
                                        : editing::formatter::YamlVersion::V1_2;
  options.line_ending = static_cast<editing::LineEnding>((a >> 1) % 3);
  options.insert_final_newline = (b & 1) == 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string why = editing::formatter::testing::check_guarantees(text, options);
  if (!why.empty()) {
    std::cerr << "guarantee broken: " << why << "\n";
    std::abort();
  }
  // Each document's root laid out alone must load back to the same data (aliases inside a
  // root refer to anchors inside it).
  if (auto docs = yaml_parser::loader::load(text)) {
    for (const auto& doc : *docs) {
      const std::string alone =
          editing::formatter::format_subtree(doc.root, options, static_cast<unsigned>(b & 6));
      if (!alone.empty() && (alone.back() == '\n' || alone.back() == '\r')) {
        std::cerr << "subtree ends with a line break\n";
        std::abort();
      }
      // An empty text stands for an empty scalar where it is put; alone it holds no document.
      // A tag made through a %TAG handle may resolve to a text that has no form without its
      // directive; a node laid out alone cannot write it (the code actions that lay nodes out
      // alone reload their edits and offer nothing then).
      if ((b & 6) != 0 || alone.empty() || !doc.tag_directives.empty())
        continue;
      auto back = yaml_parser::loader::load(alone);
      std::vector<yaml_parser::Document> expected;
      expected.push_back(doc);
      if (!back || !editing::formatter::same_data(expected, *back)) {
        std::cerr << "subtree does not load to its data:\n" << alone << "\n";
        if (!back)
          std::cerr << back.error().display() << "\n";
        std::abort();
      }
    }
  }
  return 0;
}
