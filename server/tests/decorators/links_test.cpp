#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotated.hpp"
#include "decorators/document_links.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"

namespace {

using decorators::document_links::DocumentLink;
using decorators_test::annotate;
using yaml_parser::ColumnUnit;

struct Links {
  document_store::SharedSnapshot snapshot;
  std::vector<DocumentLink> links;
};

Links links_of(const std::string& text, ColumnUnit unit,
               const std::string& uri = "file:///p/doc.yaml") {
  Links out{document_store::Snapshot::build(uri, 1, text, unit), {}};
  const auto base = url::parse(uri);
  for (const auto& document : out.snapshot->documents())
    decorators::document_links::collect_node_links(document.root, base ? &*base : nullptr,
                                                   out.links, out.snapshot->line_index());
  return out;
}

// A link's bytes in the editor's terms, as the handler converts them.
lsp_types::Range range_of(const Links& result, std::size_t k) {
  return lsp_types::range_of(result.snapshot->line_index(), result.links[k].span);
}

struct LinkCase {
  const char* marked; // "[[ ]]" around each link's expected range
  std::vector<const char*> targets;
};

TEST(DocumentLinks, RangesAndTargets) {
  const std::string long_path(2048 - std::string("https://h.io/").size(), 'a');
  const LinkCase cases[] = {
      // A plain scalar at column 6 of line 3; the full stop after the URL is not part of it.
      {"a: 1\nb: 2\nc: 3\nkey:  see [[https://example.com/a]].\n", {"https://example.com/a"}},
      {"a: HTTPS://x.io\nb: ftp://x.io\nc: http:/x.io\n", {}},
      // A double-quoted root scalar: the quote counts one.
      {"\"abcde [[http://x.io/]]\"\n", {"http://x.io/"}},
      // Trailing punctuation goes, a "?" inside stays, ")" and a space end the URL.
      {"a: '[[https://x.io/?q=1]],;!?:.'\n", {"https://x.io/?q=1"}},
      {"a: ([[https://x.io/p]]) [[file:///etc/hosts]] x\n",
       {"https://x.io/p", "file:///etc/hosts"}},
      // Keys are scanned; aliases are not.
      {"[[https://k.io/]]: &v [[https://v.io/]]\nb: *v\n", {"https://k.io/", "https://v.io/"}},
      // A text that matches the pattern but is no URL.
      {"a: https://x.io:99999/ https://[::1] http://a%zz.io\n", {}},
      // Escapes before the URL: the URL is still where its text stands.
      {"a: \"\\t\\u00e9 [[https://x.io/]]\"\n", {"https://x.io/"}},
      {"a: 'it''s [[https://x.io/]]'\n", {"https://x.io/"}},
      // A plain scalar continued over lines: each URL on its own line.
      {"a: see\n  [[https://a.io/x]] and\n  [[https://b.io/y]]\n",
       {"https://a.io/x", "https://b.io/y"}},
      // Block scalars: each URL its own characters, on its own line, never the whole block.
      {"a: |\n  [[https://a.io/]]\n  and [[https://b.io/]]\nb: 1\n",
       {"https://a.io/", "https://b.io/"}},
      {"a: >-\n  see [[https://a.io/]]\n  then [[https://b.io/]].\n",
       {"https://a.io/", "https://b.io/"}},
      {"- |+ # note https://c.io/\n    [[https://a.io/]] [[https://b.io/]]\n\n",
       {"https://a.io/", "https://b.io/"}},
      {"a: |2\n    indented [[https://a.io/]]\n", {"https://a.io/"}},
      // A URL written with an escape stands nowhere in the source as in the value: the scalar
      // when it is one line, no link when it runs over several.
      {"a: [[\"https://x.io/\\x41\"]]\n", {"https://x.io/A"}},
      {"a: \"see\n  https://x.io/\\x41 [[https://y.io/]]\"\n", {"https://y.io/"}},
  };
  for (const auto& c : cases) {
    const auto annotated = annotate(c.marked);
    ASSERT_EQ(annotated.spans.size(), c.targets.size()) << c.marked;
    for (ColumnUnit unit : {ColumnUnit::ScalarValues, ColumnUnit::Utf16CodeUnits}) {
      const auto result = links_of(annotated.text, unit);
      ASSERT_EQ(result.links.size(), c.targets.size()) << c.marked;
      for (std::size_t k = 0; k < result.links.size(); ++k) {
        EXPECT_EQ(result.links[k].span, annotated.spans[k]) << c.marked << " #" << k;
        EXPECT_EQ(result.links[k].target.href(), c.targets[k]) << c.marked;
        EXPECT_FALSE(result.links[k].tooltip) << c.marked;
      }
    }
  }
}

TEST(DocumentLinks, ColumnsOfAPlainScalarOnItsLine) {
  const auto result =
      links_of("a: 1\nb: 2\nc: 3\nkey:  see https://example.com/a.\n", ColumnUnit::Utf16CodeUnits);
  ASSERT_EQ(result.links.size(), 1u);
  EXPECT_EQ(range_of(result, 0), (lsp_types::Range{{3, 10}, {3, 31}}));
}

// The offset inside a scalar counts UTF-16 code units for a UTF-16 client (a character above
// U+FFFF before the URL counts two) and characters for a UTF-32 one; the scalar's column too.
TEST(DocumentLinks, AstralCharactersInEveryScalarStyle) {
  const std::string e = "\xF0\x9F\x98\x80"; // U+1F600
  struct Case {
    std::string text;
    std::uint32_t line, utf32_start, utf16_start;
  };
  const Case cases[] = {
      {e + ": " + e + " https://x.io/\n", 0, 5, 7},
      {"k: '" + e + e + " https://x.io/'\n", 0, 7, 9},
      {"k: \"" + e + "\\t https://x.io/\"\n", 0, 8, 9},
      {"k: " + e + "\n  " + e + " https://x.io/\n", 1, 4, 5},
  };
  const std::size_t length = std::string("https://x.io/").size();
  for (const auto& c : cases) {
    for (ColumnUnit unit : {ColumnUnit::ScalarValues, ColumnUnit::Utf16CodeUnits}) {
      const auto result = links_of(c.text, unit);
      ASSERT_EQ(result.links.size(), 1u) << c.text;
      const auto start = unit == ColumnUnit::ScalarValues ? c.utf32_start : c.utf16_start;
      EXPECT_EQ(range_of(result, 0),
                (lsp_types::Range{{c.line, start}, {c.line, start + std::uint32_t(length)}}))
          << c.text << " unit " << int(unit);
    }
  }
}

// A long literal block in a real manifest: links on lines 2 and 4, none over lines 1 to 5.
TEST(DocumentLinks, BlockScalarLinksStayOnTheirLines) {
  const auto result = links_of("description: |\n  Docs: https://a.io/x\n  more text\n"
                               "  See https://b.io/y.\n  end\n",
                               ColumnUnit::Utf16CodeUnits);
  ASSERT_EQ(result.links.size(), 2u);
  EXPECT_EQ(range_of(result, 0), (lsp_types::Range{{1, 8}, {1, 22}}));
  EXPECT_EQ(range_of(result, 1), (lsp_types::Range{{3, 6}, {3, 20}}));
}

TEST(DocumentLinks, LengthLimitAfterStripping) {
  const std::string prefix = "https://h.io/";
  const std::string at_limit = prefix + std::string(2048 - prefix.size(), 'a');
  const std::string over = at_limit + "a";
  EXPECT_EQ(links_of("a: " + at_limit + "...\n", ColumnUnit::ScalarValues).links.size(), 1u);
  EXPECT_EQ(links_of("a: " + over + "\n", ColumnUnit::ScalarValues).links.size(), 0u);
}

TEST(DocumentLinks, Includes) {
  struct Case {
    const char* marked;
    const char* uri;
    const char* target; // null: no link
  };
  const Case cases[] = {
      {"a: !include [[other.yaml]]\n", "file:///p/doc.yaml", "file:///p/other.yaml"},
      {"a: !include [[/etc/x.yaml]]\n", "file:///p/doc.yaml", "file:///etc/x.yaml"},
      {"a: !include [[https://h.io/x.yaml]]\n", "file:///p/doc.yaml", "https://h.io/x.yaml"},
      {"a: !include [[../up.yaml]]\n", "file:///p/q/doc.yaml", "file:///p/up.yaml"},
      {"a: !include [[values/a b.yaml]]\n", "file:///work/site.yaml",
       "file:///work/values/a%20b.yaml"},
      {"a: !include [[\"x\\u00e9.yaml\"]]\n", "https://h.io/d/doc.yaml",
       "https://h.io/d/x%C3%A9.yaml"},
      // No link, and the value is not searched for URLs either.
      {"a: !include ''\n", "file:///p/doc.yaml", nullptr},
      {"a: !include \"https://x.io/\\nb\"\n", "file:///p/doc.yaml", nullptr},
      {"a: !include \"x\\0y\"\n", "file:///p/doc.yaml", nullptr},
      {"a: !include http://[bad/x\n", "file:///p/doc.yaml", nullptr},
  };
  for (const auto& c : cases) {
    const auto annotated = annotate(c.marked);
    const auto result = links_of(annotated.text, ColumnUnit::ScalarValues, c.uri);
    if (c.target == nullptr) {
      EXPECT_TRUE(result.links.empty()) << c.marked;
      continue;
    }
    ASSERT_EQ(result.links.size(), 1u) << c.marked;
    EXPECT_EQ(result.links[0].target.href(), c.target) << c.marked;
    EXPECT_EQ(result.links[0].tooltip, "Open included file");
    EXPECT_EQ(result.links[0].span, annotated.spans[0]) << c.marked;
  }
}

TEST(DocumentLinks, ResolveIncludePath) {
  using decorators::document_links::resolve_include_path;
  EXPECT_FALSE(resolve_include_path("a.yaml", nullptr));
  EXPECT_EQ(resolve_include_path("/x y", nullptr)->href(), "file:///x%20y");
  EXPECT_FALSE(resolve_include_path("HTTP://h.io/x", nullptr)); // only lower-case schemes as is
  const auto base = url::parse("https://h.io/a/b.yaml?q#f");
  EXPECT_EQ(resolve_include_path("c.yaml", &*base)->href(), "https://h.io/a/c.yaml");
}

TEST(DocumentLinks, FindUrlsIsLinearAndStrips) {
  using decorators::document_links::find_urls;
  const auto found = find_urls("x https://a.io/!, http://b.io");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (std::pair<std::size_t, std::size_t>{2, 13}));
  EXPECT_EQ(found[1], (std::pair<std::size_t, std::size_t>{18, 11}));
  // Whitespace beyond ASCII ends a URL as a space does.
  EXPECT_EQ(find_urls("https://a.io/x\u00a0y")[0].second, 14u);
  EXPECT_EQ(find_urls("https://a.io/x\u3000y")[0].second, 14u);
}

} // namespace
