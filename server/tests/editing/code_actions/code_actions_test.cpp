// Code actions over real lint diagnostics: each row is a text, the request's lines and what the
// editor would show: title, kind, the code of the attached diagnostic and the text after the
// edit is applied. Every result is loaded again here (on top of the actions' own check).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document_store/parse_yaml.hpp"
#include "editing/code_actions/code_actions.hpp"
#include "editing/formatter/same_data.hpp"
#include "lint/lint.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/loader.hpp"

namespace {

using editing::code_actions::CodeAction;
using editing::code_actions::YamlFormatOptions;
using lsp_types::Diagnostic;
using lsp_types::Range;

struct Loaded {
  std::shared_ptr<const yaml_parser::LineIndex> index;
  std::vector<yaml_parser::Document> documents;
};

Loaded load(const std::string& text) {
  auto index = std::make_shared<const yaml_parser::LineIndex>(text);
  auto parsed = document_store::parse_yaml(index);
  return Loaded{index, std::move(parsed.documents)};
}

std::string apply(const yaml_parser::LineIndex& index, const CodeAction& action) {
  EXPECT_EQ(action.edits.size(), 1u);
  const auto& edit = action.edits.at(0);
  const std::string text(index.source());
  return text.substr(0, edit.span.start) + edit.new_text + text.substr(edit.span.end);
}

std::string code_of(const Diagnostic& d) {
  if (d.code && std::holds_alternative<std::string>(*d.code))
    return std::get<std::string>(*d.code);
  return "?";
}

/// "title [kind] (code)\n<text after the edit>" per action, separated by "----\n".
std::string describe(const Loaded& loaded, const std::vector<CodeAction>& actions) {
  std::string out;
  const bool loaded_before = yaml_parser::loader::load(loaded.index->source()).has_value();
  for (const auto& action : actions) {
    out += action.title + " [" + action.kind + "]";
    if (action.diagnostics)
      for (const auto& d : *action.diagnostics)
        out += " (" + code_of(d) + ")";
    out += "\n";
    const std::string after = apply(*loaded.index, action);
    if (loaded_before) {
      EXPECT_TRUE(yaml_parser::loader::load(after).has_value()) << after;
    }
    EXPECT_EQ(action.uri, "file:///t.yaml");
    out += after;
    out += "----\n";
  }
  return out;
}

/// The actions for the editor's `range`, converted to bytes as the handler converts it, with the
/// diagnostics placed on the text the same way.
std::vector<CodeAction> request(const Loaded& loaded, Range range,
                                std::span<const Diagnostic> diagnostics,
                                const YamlFormatOptions& options = {}) {
  const auto& index = *loaded.index;
  const auto bytes = [&](Range r) {
    return yaml_parser::Span{lsp_types::offset_of(index, r.start),
                             lsp_types::offset_of(index, r.end)};
  };
  std::vector<editing::code_actions::PlacedDiagnostic> placed;
  for (const auto& d : diagnostics)
    placed.push_back({d, bytes(d.range)});
  return editing::code_actions::code_actions(loaded.documents, index, bytes(range), placed,
                                             "file:///t.yaml", options);
}

std::vector<CodeAction> request(const Loaded& loaded, std::uint32_t first, std::uint32_t last,
                                std::span<const Diagnostic> diagnostics,
                                const YamlFormatOptions& options = {}) {
  return request(loaded, Range{{first, 0}, {last, 0}}, diagnostics, options);
}

/// The actions at `line` for the lint diagnostics of `text`, described.
std::string check(const std::string& text, std::uint32_t line) {
  const auto loaded = load(text);
  const auto diagnostics = lint::lint(loaded.documents, lint::LintOptions{});
  return describe(loaded, request(loaded, line, line, diagnostics));
}

TEST(CodeActions, FixesLintDiagnostics) {
  struct Row {
    const char* text;
    std::uint32_t line;
    const char* want;
  } rows[] = {
      // Flow mapping as a value on its key's line: the block goes on the next lines.
      {"key: {a: 1, b: 2}\n", 0,
       "Convert flow mapping to block style [refactor.rewrite] (flowMap)\n"
       "key:\n  a: 1\n  b: 2\n----\n"},
      {"- [1, 2]\n", 0,
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n- - 1\n  - 2\n----\n"},
      // The comment after the collection is not replaced: it follows the last line.
      {"key: {a: 1} # note\n", 0,
       "Convert flow mapping to block style [refactor.rewrite] (flowMap)\n"
       "key:\n  a: 1 # note\n----\n"},
      // Inside a sequence item: the key's column, not the line's indentation.
      {"- key: {x: 1}\n", 0,
       "Convert flow mapping to block style [refactor.rewrite] (flowMap)\n"
       "- key:\n    x: 1\n----\n"},
      // After an anchor or a tag the block starts on a new line; the properties stay.
      {"key: &a {x: 1}\nother: *a\n", 0,
       "Convert flow mapping to block style [refactor.rewrite] (flowMap)\n"
       "key: &a\n  x: 1\nother: *a\n----\n"},
      {"- !!seq [1, 2]\n", 0,
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n"
       "- !!seq\n  - 1\n  - 2\n----\n"},
      {"--- {a: 1}\n", 0,
       "Convert flow mapping to block style [refactor.rewrite] (flowMap)\n---\na: 1\n----\n"},
      // Inside a flow collection or as a key no block content can stand: only the outer one.
      {"key: [{a: 1}]\n", 0,
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n"
       "key:\n  - { a: 1 }\n----\n"},
      {"? [a, b]\n: v\n", 0, ""},
      // "?x" and ":x" are one plain scalar to YAML 1.2, but an indicator and what follows to
      // libyaml-family readers inside brackets ("[{x: null}]"), and text again outside them:
      // no block rewrite. Other plain scalars, "x?" among them, move out as they are.
      {"a: [?x]\n", 0, ""},
      {"a: [z, :x]\n", 0, ""},
      {"a: {?x: 1}\n", 0, ""},
      {"a: [x?, z]\n", 0,
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n"
       "a:\n  - x?\n  - z\n----\n"},
      // A flow collection with a comment inside would lose it.
      {"key: [1, # one\n  2]\n", 0, ""},
      // YAML 1.1 booleans and octals.
      {"a: yes\n", 0,
       "Quote value [quickfix] (yaml11Boolean)\na: \"yes\"\n----\n"
       "Convert to boolean [quickfix] (yaml11Boolean)\na: true\n----\n"},
      {"- Off\n", 0,
       "Quote value [quickfix] (yaml11Boolean)\n- \"Off\"\n----\n"
       "Convert to boolean [quickfix] (yaml11Boolean)\n- false\n----\n"},
      {"mode: 0755\n", 0,
       "Quote as string [quickfix] (yaml11Octal)\nmode: \"0755\"\n----\n"
       "Convert to YAML 1.2 octal [quickfix] (yaml11Octal)\nmode: 0o755\n----\n"},
      // A tag written before the value would keep "true" a string: no conversion then.
      {"a: !!str yes\n", 0, "Quote value [quickfix] (yaml11Boolean)\na: !!str \"yes\"\n----\n"},
      // Unused anchors: only "&name" and one space go; the line break and comments stay.
      {"a: &x 1\n", 0, "Delete unused anchor [quickfix] (unusedAnchor)\na: 1\n----\n"},
      // The diagnostic stands on the "&name", on the key's line, not on the collection's.
      {"b: &blk # keep\n  k: 2\n", 0,
       "Delete unused anchor [quickfix] (unusedAnchor)\nb: # keep\n  k: 2\n----\n"},
      {"- &s\n  - 1\n", 0, "Delete unused anchor [quickfix] (unusedAnchor)\n-\n  - 1\n----\n"},
      // An anchor that ends its line takes the blanks before it; one alone, its line.
      {"x-unused: &unused\n  image: foo\n", 0,
       "Delete unused anchor [quickfix] (unusedAnchor)\nx-unused:\n  image: foo\n----\n"
       "Convert block to flow style [refactor.rewrite]\nx-unused: &unused { image: foo }\n----\n"},
      {"key:\n  &k\n  a: 1\n", 1,
       "Delete unused anchor [quickfix] (unusedAnchor)\nkey:\n  a: 1\n----\n"},
      {"push:\n  branches: [main, dev]\n", 1,
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n"
       "push:\n  branches:\n    - main\n    - dev\n----\n"},
      {"a: &x [1]\n", 0,
       "Delete unused anchor [quickfix] (unusedAnchor)\na: [1]\n----\n"
       "Convert flow sequence to block style [refactor.rewrite] (flowSeq)\n"
       "a: &x\n  - 1\n----\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(check(row.text, row.line), row.want) << row.text;
}

TEST(CodeActions, KeepsDiagnosticsWhoseLinesOverlapTheRequest) {
  const std::string text = "a: yes\nb: 1\nc: 2\nd: [\n  1\n  ]\ne: 3\n";
  const auto loaded = load(text);
  auto diagnostics = lint::lint(loaded.documents, lint::LintOptions{});
  ASSERT_EQ(diagnostics.size(), 2u); // flowSeq on lines 3 to 5, then yaml11Boolean on line 0
  // Lines 2 to 3 reach the flow sequence, not the boolean; characters play no part.
  auto actions = request(loaded, Range{{2, 5}, {3, 0}}, diagnostics);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].title, "Convert flow sequence to block style");
  EXPECT_EQ(actions[0].diagnostics, std::vector<Diagnostic>{diagnostics[0]});
  // Several diagnostics: fixes in the diagnostics' order.
  actions = request(loaded, 0, 6, diagnostics);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].title, "Convert flow sequence to block style");
  EXPECT_EQ(actions[1].title, "Quote value");
  std::reverse(diagnostics.begin(), diagnostics.end());
  actions = request(loaded, 0, 6, diagnostics);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].title, "Quote value");
  EXPECT_EQ(actions[2].title, "Convert flow sequence to block style");
}

TEST(CodeActions, ExactEditsOfTheFixes) {
  const auto loaded = load("key: {a: 1, b: 2}\na: yes\n");
  const auto diagnostics = lint::lint(loaded.documents, lint::LintOptions{});
  const auto actions = request(loaded, 0, 1, diagnostics);
  ASSERT_EQ(actions.size(), 3u);
  // From just after "key:" (the blank before the "{" would end the line) to just after the "}".
  EXPECT_EQ(actions[0].edits[0], (editing::code_actions::TextEdit{{4, 17}, "\n  a: 1\n  b: 2"}));
  // Exactly the three bytes of "yes", on the line that starts at byte 18.
  EXPECT_EQ(actions[1].edits[0], (editing::code_actions::TextEdit{{21, 24}, "\"yes\""}));
  EXPECT_EQ(actions[2].edits[0], (editing::code_actions::TextEdit{{21, 24}, "true"}));
}

TEST(CodeActions, SchemaCodesNeedTheOnlyCandidateOnTheLine) {
  auto diagnostic_on = [](std::uint32_t line, std::string_view code) {
    return lsp_types::make_diagnostic(Range{{line, 0}, {line, 1}},
                                      lsp_types::DiagnosticSeverity::Warning, std::string(code),
                                      "m");
  };
  const auto loaded = load("[yes, no]\n---\n- off\n- 0644\n");
  const std::vector<Diagnostic> diagnostics{
      diagnostic_on(0, lsp_types::codes::schema_yaml11_boolean),
      diagnostic_on(2, lsp_types::codes::schema_yaml11_boolean),
      diagnostic_on(2, lsp_types::codes::schema_yaml11_boolean_type),
      diagnostic_on(3, lsp_types::codes::schema_yaml11_octal),
  };
  EXPECT_EQ(
      describe(loaded, request(loaded, 0, 3, diagnostics)),
      "Quote value [quickfix] (schemaYaml11Boolean)\n[yes, no]\n---\n- \"off\"\n- 0644\n----\n"
      "Convert to boolean [quickfix] (schemaYaml11Boolean)\n[yes, no]\n---\n- false\n- "
      "0644\n----\n"
      "Convert to boolean [quickfix] (schemaYaml11BooleanType)\n[yes, no]\n---\n- false\n- "
      "0644\n----\n"
      "Quote as string [quickfix] (schemaYaml11Octal)\n[yes, no]\n---\n- off\n- "
      "\"0644\"\n----\n"
      "Convert to YAML 1.2 octal [quickfix] (schemaYaml11Octal)\n[yes, no]\n---\n- off\n- "
      "0o644\n----\n");
}

TEST(CodeActions, OtherCodesAndNumericCodesGiveNothing) {
  const auto loaded = load("a: yes\n");
  auto diagnostic = lint::lint(loaded.documents, lint::LintOptions{}).at(0);
  diagnostic.code = std::int64_t{7};
  EXPECT_TRUE(request(loaded, 0, 0, std::vector<Diagnostic>{diagnostic}).empty());
  diagnostic.code = std::string("duplicateKey");
  EXPECT_TRUE(request(loaded, 0, 0, std::vector<Diagnostic>{diagnostic}).empty());
  diagnostic.code = std::string("yaml11boolean"); // codes compare exactly
  EXPECT_TRUE(request(loaded, 0, 0, std::vector<Diagnostic>{diagnostic}).empty());
}

/// The rewrites at a cursor ("^" marks it; ASCII rows), with no diagnostics.
std::string rewrites(std::string annotated, const YamlFormatOptions& options = {}) {
  const auto caret = annotated.find('^');
  std::uint32_t line = 0, character = 0;
  for (std::size_t i = 0; i < caret; ++i) {
    if (annotated[i] == '\n') {
      ++line;
      character = 0;
    } else {
      ++character;
    }
  }
  annotated.erase(caret, 1);
  const auto loaded = load(annotated);
  return describe(loaded,
                  request(loaded, Range{{line, character}, {line, character}}, {}, options));
}

TEST(CodeActions, RewritesAtTheCursor) {
  const std::string long40(40, 'x');
  const std::string long39(39, 'x');
  struct Row {
    std::string text;
    std::string want;
  } rows[] = {
      // Tabs between tokens become two spaces; tabs inside scalars are data and stay.
      {"key:\tvalue^\n", "Convert tabs to spaces [quickfix]\nkey:  value\n----\n"},
      {"^key: 'a\tb'\t# c\td\n", "Convert tabs to spaces [quickfix]\nkey: 'a\tb'  # c  d\n----\n"},
      {"^key: |\n  a\tb\n", ""},
      {"key: |\n^  a\tb\n", ""},
      {"^key: a\tb\n", ""},
      // A text that does not load: only the tabs of the indentation.
      {"^\tkey: [a\tb\n", "Convert tabs to spaces [quickfix]\n  key: [a\tb\n----\n"},
      // Quoted booleans: from the opening quote to just after the closing one.
      {"a: ^'true'\n", "Convert quoted string to true [quickfix]\na: true\n----\n"},
      {"a: 'true'^\n", "Convert quoted string to true [quickfix]\na: true\n----\n"},
      {"a:^ 'true'\n", ""},
      {"a: \"fa^lse\"\n", "Convert quoted string to false [quickfix]\na: false\n----\n"},
      {"a: \"y^es\"\n", ""},
      {"a: 'Tr^ue'\n", ""},
      {"key: 'tr^ue' #\tx\n", "Convert tabs to spaces [quickfix]\nkey: 'true' #  x\n----\n"
                              "Convert quoted string to true [quickfix]\nkey: true #\tx\n----\n"},
      // Block to flow: to the last content character; blank and comment lines after it stay.
      {"ke^y:\n  a: 1\n  b: 2\n",
       "Convert block to flow style [refactor.rewrite]\nkey: { a: 1, b: 2 }\n----\n"},
      {"^key:\n  - 1\n  - 2\n\n# after\nnext: 3\n",
       "Convert block to flow style [refactor.rewrite]\nkey: [1, 2]\n\n# after\nnext: 3\n----\n"},
      {"key:\n^  a: 1\n", ""},
      {"outer:\n ^ inner:\n    x: 1\n",
       "Convert block to flow style [refactor.rewrite]\nouter:\n  inner: { x: 1 }\n----\n"},
      {"- ^key:\n    a: 1\n",
       "Convert block to flow style [refactor.rewrite]\n- key: { a: 1 }\n----\n"},
      {"^key: &k\n  a: 1\nr: *k\n",
       "Convert block to flow style [refactor.rewrite]\nkey: &k { a: 1 }\nr: *k\n----\n"},
      // A plain scalar that libyaml-family readers would read otherwise between brackets (a
      // "?" ends it or makes a key for some; ":?" is refused): not offered. Quoted, it is.
      {"^key:\n  - ?x\n", ""},
      {"^key:\n  - x?\n", ""},
      {"^key:\n  a: x:?\n", ""},
      {"^key:\n  - 'x?'\n", "Convert block to flow style [refactor.rewrite]\nkey: ['x?']\n----\n"},
      // Comments or block scalars in the block: not offered.
      {"^key:\n  # c\n  a: 1\n", ""},
      {"^key:\n  a: 1 # c\n", ""},
      {"^key: # c\n  a: 1\n", ""},
      {"^key:\n  a: |\n    text\n", ""},
      // Strings of 40 characters or more become block scalars with strip chomping.
      {"^desc: " + long40 + "\n",
       "Convert to block scalar (literal) [refactor.rewrite]\ndesc: |-\n  " + long40 +
           "\n----\n"
           "Convert to block scalar (folded) [refactor.rewrite]\ndesc: >-\n  " +
           long40 + "\n----\n"},
      {"^desc: " + long39 + "\n", ""},
      {"list:\n^  - " + long40 + "\n",
       "Convert to block scalar (literal) [refactor.rewrite]\nlist:\n  - |-\n    " + long40 +
           "\n----\n"
           "Convert to block scalar (folded) [refactor.rewrite]\nlist:\n  - >-\n    " +
           long40 + "\n----\n"},
      {"^- [" + long40 + "]\n", ""},
      // Leading spaces: literal only; a tab at a line's start, a final line break or a control
      // character: neither.
      {"^d: \"  " + long40 + "\"\n",
       "Convert to block scalar (literal) [refactor.rewrite]\nd: |2-\n    " + long40 + "\n----\n"},
      {"^d: \"\\t" + long40 + "\"\n", ""},
      {"^d: \"" + long40 + " \"\n",
       "Convert to block scalar (literal) [refactor.rewrite]\nd: |-\n  " + long40 + " \n----\n"},
      // Line breaks in the value: lines of the literal, an empty line between folded ones.
      {"^d: \"" + long40 + "\\nnext\"\n",
       "Convert to block scalar (literal) [refactor.rewrite]\nd: |-\n  " + long40 +
           "\n  next\n----\n"
           "Convert to block scalar (folded) [refactor.rewrite]\nd: >-\n  " +
           long40 + "\n\n  next\n----\n"},
      {"^d: \"" + long40 + "\\n\"\n", ""},
      {"^d: \"" + long40 + "\\u0001\"\n", ""},
      // A comment after the value would end up inside the block scalar.
      {"^desc: " + long40 + " # c\n", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(rewrites(row.text), row.want) << row.text;
}

TEST(CodeActions, BlockToFlowRespectsEnforceBlockStyle) {
  YamlFormatOptions options;
  options.enforce_block_style = true;
  EXPECT_EQ(rewrites("^key:\n  a: 1\n", options), "");
}

TEST(CodeActions, EditsAreBytesThatTheEditorCountsInItsUnit) {
  // "ä" is two bytes and one character: the edit ends at the line's length in bytes, which the
  // handler answers as its length in characters.
  const auto loaded = load("\xc3\xa4\t\n");
  const auto actions = request(loaded, 0, 0, {});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].edits[0], (editing::code_actions::TextEdit{{0, 3}, "\xc3\xa4  "}));
  EXPECT_EQ(lsp_types::range_of(*loaded.index, actions[0].edits[0].span), (Range{{0, 0}, {0, 2}}));
}

TEST(CodeActions, RequestPastTheLastLineGivesOnlyFixes) {
  const auto loaded = load("a:\tyes\n");
  const auto diagnostics = lint::lint(loaded.documents, lint::LintOptions{});
  EXPECT_EQ(request(loaded, 0, 0, diagnostics).size(), 3u);
  EXPECT_EQ(request(loaded, 5, 5, diagnostics).size(), 0u);
}

} // namespace
