// The idempotency check compares a layout with a text as it is printed, a document at a time,
// instead of building the layout whole: it must say "same" exactly when `render_documents` gives
// that text. The last line break is decided only at the end (final newline on or off, a block
// scalar that owns it, two-byte breaks), so the rows stress the end of the text.
#include "editing/formatter/render.hpp"

#include "yaml_parser/loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

struct Row {
  const char* name;
  std::string text;
  LineEnding ending;
  bool final_newline;
};

YamlFormatOptions options_of(const Row& r) {
  YamlFormatOptions o;
  o.line_ending = r.ending;
  o.insert_final_newline = r.final_newline;
  return o;
}

TEST(RendersAs, SameExactlyWhenTheWholeLayoutIsTheSame) {
  const std::vector<Row> rows = {
      {"documents, comments, blank lines", "a:   1\n\n\n# c\nb: [x,  y]\n---\nc: 2\n# end\n",
       LineEnding::Lf, true},
      {"crlf", "a:   1\n\n\nb:\n  - x\n---\nc: 2\n", LineEnding::CrLf, true},
      {"cr", "a: 1\n\nb: 2\n", LineEnding::Cr, true},
      {"no final newline", "a: 1\nb: 2\n", LineEnding::Lf, false},
      {"no final newline, crlf", "a: 1\nb: 2\n", LineEnding::CrLf, false},
      {"a one-byte layout under two-byte breaks", "1", LineEnding::CrLf, false},
      {"a one-byte layout with its final break", "1", LineEnding::CrLf, true},
      {"keep chomping owns the last break", "a: |+\n  x\n\n", LineEnding::Lf, false},
      {"keep chomping, crlf", "a: |+\n  x\n\n", LineEnding::CrLf, false},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a:    1\n",
       LineEnding::Lf, true},
      {"empty documents", "---\n---\n...\n", LineEnding::Lf, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto options = options_of(r);
    auto docs = yaml_parser::loader::load(r.text);
    ASSERT_TRUE(docs.has_value());
    const auto comments = scan_comments(r.text, *docs);
    const std::string layout = render_documents(r.text, *docs, comments, options);
    ASSERT_FALSE(layout.empty());
    auto same = [&](const std::string& expected) {
      return renders_as(r.text, *docs, comments, options, expected);
    };
    EXPECT_TRUE(same(layout));
    const std::string brk(line_break(options.line_ending));
    std::string first = layout;
    first[0] = first[0] == 'x' ? 'y' : 'x';
    std::string middle = layout;
    middle[middle.size() / 2] = '\x02';
    std::string last = layout;
    last.back() = last.back() == 'x' ? 'y' : 'x';
    const std::vector<std::pair<const char*, std::string>> wrong = {
        {"empty", ""},
        {"first byte", first},
        {"middle byte", middle},
        {"last byte", last},
        {"one byte more", layout + "x"},
        {"one break more", layout + brk},
        {"last byte missing", layout.substr(0, layout.size() - 1)},
        {"last break missing",
         layout.ends_with(brk) ? layout.substr(0, layout.size() - brk.size()) : layout + "?"},
    };
    for (const auto& [what, text] : wrong)
      EXPECT_FALSE(same(text)) << what;
  }
}

} // namespace
} // namespace editing::formatter
