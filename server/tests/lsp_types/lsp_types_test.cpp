// The JSON forms of the server's diagnostics and the offset-to-position conversion every
// diagnostic goes through.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/diagnostic_text.hpp"
#include "lsp_types/position.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace lsp_types;

TEST(Diagnostic, OwnDiagnosticHasExactlyTheConventionalMembers) {
  auto d = make_diagnostic(Range{{0, 2}, {0, 9}}, DiagnosticSeverity::Error, "yamlSyntax", "bad");
  EXPECT_EQ(to_json(d).dump(),
            R"({"code":"yamlSyntax","message":"bad","range":{"end":{"character":9,)"
            R"("line":0},"start":{"character":2,"line":0}},"severity":1,"source":"kavex-yaml"})");
  d.tags = std::vector{DiagnosticTag::Unnecessary};
  EXPECT_EQ(to_json(d)["tags"], nlohmann::json::parse("[1]"));
}

TEST(Diagnostic, ReadsWhatEditorsSendBack) {
  auto in = nlohmann::json::parse(R"({"range":{"start":{"line":1,"character":0},
    "end":{"line":1,"character":3}},"message":"m","code":7,"data":{"x":1}})");
  auto d = diagnostic_from_json(in);
  ASSERT_TRUE(d);
  EXPECT_EQ(std::get<std::int64_t>(*d->code), 7);
  EXPECT_EQ(d->code_text(), "");
  EXPECT_FALSE(d->severity);
  EXPECT_EQ(to_json(*d).dump(), R"({"code":7,"message":"m","range":{"end":{"character":3,)"
                                R"("line":1},"start":{"character":0,"line":1}}})");
  for (
      const char* bad :
      {R"({"message":"m"})",
       R"({"range":{"start":{"line":-1,"character":0},"end":{"line":0,"character":0}},"message":"m"})",
       R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"message":3})",
       R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"message":"m","code":1.5})"})
    EXPECT_FALSE(diagnostic_from_json(nlohmann::json::parse(bad))) << bad;
}

// A fixed text is referred to, never copied, through every copy and move of its diagnostic; an
// owned one is copied with it and outlives the string it came from.
TEST(FixedOrOwnedText, FixedTextsAreSharedAndOwnedTextsCopied) {
  static constexpr std::string_view kFixed = "Flow mapping style: use block style instead";
  const auto fixed = FixedOrOwnedText::fixed(kFixed);
  EXPECT_TRUE(fixed.is_fixed());
  EXPECT_EQ(fixed.view().data(), kFixed.data());
  const FixedOrOwnedText fixed_copy = fixed;
  EXPECT_EQ(fixed_copy.view().data(), kFixed.data());

  std::string built = "Key 'b' is out of alphabetical order";
  FixedOrOwnedText owned = built;
  built.assign(built.size(), 'x');
  EXPECT_FALSE(owned.is_fixed());
  EXPECT_EQ(owned, "Key 'b' is out of alphabetical order");
  const FixedOrOwnedText owned_copy = owned;
  EXPECT_NE(owned_copy.view().data(), owned.view().data());
  FixedOrOwnedText moved = std::move(owned);
  EXPECT_EQ(moved, owned_copy);
  moved = fixed; // an owned text given a fixed one frees its bytes (checked under ASan)
  EXPECT_TRUE(moved.is_fixed());

  EXPECT_TRUE(FixedOrOwnedText().empty());
  EXPECT_TRUE(FixedOrOwnedText(std::string()).empty());
  EXPECT_EQ(FixedOrOwnedText::joined({"Key '", "", "b", "' is out"}), "Key 'b' is out");
  EXPECT_TRUE(FixedOrOwnedText::joined({"", ""}).empty());
  EXPECT_LT(FixedOrOwnedText("a"), FixedOrOwnedText::fixed("b"));
  EXPECT_EQ(FixedOrOwnedText("same"), FixedOrOwnedText::fixed("same"));
}

// A repeated message is one text for the whole process, found again from any thread; the
// process keeps a bounded amount, and what does not fit (or is long) is owned by each diagnostic.
// One test, as the kept texts are the process's: it runs in a process of its own.
TEST(FixedOrOwnedText, RepeatedTextsAreKeptOnceAndBounded) {
  const auto first =
      FixedOrOwnedText::interned({"Key '", "name", "' is out of alphabetical order"});
  EXPECT_EQ(first, "Key 'name' is out of alphabetical order");
  EXPECT_TRUE(first.is_fixed());
  const auto again =
      FixedOrOwnedText::interned({"Key 'na", "me' is out of ", "alphabetical order"});
  EXPECT_EQ(again.view().data(), first.view().data());
  const char* from_other_thread = nullptr;
  std::thread([&] {
    from_other_thread =
        FixedOrOwnedText::interned({"Key '", "name", "' is out of alphabetical order"})
            .view()
            .data();
  }).join();
  EXPECT_EQ(from_other_thread, first.view().data());

  const std::string long_key(300, 'k');
  const auto long_text = FixedOrOwnedText::interned({"Key '", long_key, "'"});
  EXPECT_FALSE(long_text.is_fixed());
  EXPECT_EQ(long_text.size(), long_key.size() + 6);
  EXPECT_TRUE(FixedOrOwnedText::interned({"", ""}).empty());

  // Distinct keys, as a generated text may have, until the process keeps no more.
  std::size_t kept = 0;
  for (; kept < 100000; ++kept) {
    const std::string key = "generated-key-" + std::to_string(kept);
    const auto text = FixedOrOwnedText::interned({"Key '", key, "' is out of alphabetical order"});
    ASSERT_EQ(text, "Key '" + key + "' is out of alphabetical order");
    if (!text.is_fixed())
      break;
  }
  EXPECT_GT(kept, 1000u);
  EXPECT_LT(kept, 100000u);
  // What was kept before the bound is still found; a new text as long is not kept any more.
  EXPECT_EQ(
      FixedOrOwnedText::interned({"Key '", "name", "' is out of alphabetical order"}).view().data(),
      first.view().data());
  EXPECT_FALSE(FixedOrOwnedText::interned(
                   {"Key '", "a-longer-generated-key", "' is out of alphabetical order"})
                   .is_fixed());
}

// The server's own diagnostics cost no allocation for their source, and a fixed message stays
// fixed through the list's growth and through the joining of two lists.
TEST(Diagnostic, FixedTextsStayFixedInTheList) {
  static constexpr std::string_view kMessage = "Flow sequence style: use block style instead";
  std::vector<Diagnostic> list;
  for (std::uint32_t i = 0; i < 1000; ++i)
    add_diagnostic(list, make_diagnostic(Range{{i, 0}, {i, 1}}, DiagnosticSeverity::Warning,
                                         "flowSeq", FixedOrOwnedText::fixed(kMessage)));
  std::vector<Diagnostic> more(list.begin(), list.begin() + 10);
  more[3].message = std::string("built");
  append_diagnostics(list, std::move(more));
  ASSERT_EQ(list.size(), 1010u);
  EXPECT_EQ(list[999].range.start.line, 999u);
  EXPECT_EQ(list[1003].message, "built");
  for (const auto& d : list) {
    ASSERT_TRUE(d.source);
    EXPECT_TRUE(d.source->is_fixed());
    EXPECT_EQ(*d.source, "kavex-yaml");
    if (d.message != "built") {
      EXPECT_EQ(d.message.view().data(), kMessage.data());
    }
  }
}

// A list as large as a large text's is reserved once at the asked size, its elements intact
// (in order, owned messages still owned), also when it grows past that size one by one.
TEST(Diagnostic, ReservingAGrownListKeepsItsDiagnostics) {
  std::vector<Diagnostic> list;
  list.push_back(make_diagnostic(Range{}, DiagnosticSeverity::Error, "yamlSyntax", "first"));
  const std::size_t large = (std::size_t{8} << 20) / sizeof(Diagnostic);
  reserve_diagnostics(list, large);
  EXPECT_GE(list.capacity(), large);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].message, "first");
  reserve_diagnostics(list, 1); // never shrinks
  EXPECT_GE(list.capacity(), large);

  const std::size_t room = list.capacity();
  while (list.size() <= room)
    add_diagnostic(list, make_diagnostic(Range{{static_cast<std::uint32_t>(list.size()), 0}, {}},
                                         DiagnosticSeverity::Warning, "flowMap",
                                         FixedOrOwnedText::joined({"at ", "line"})));
  EXPECT_EQ(list[0].message, "first");
  for (std::size_t i = 1; i < list.size(); ++i) {
    ASSERT_EQ(list[i].range.start.line, i);
    ASSERT_EQ(list[i].message, "at line");
    ASSERT_FALSE(list[i].message.is_fixed());
  }
}

// The whole pages inside [from, to), and how many of them are in memory. Where the system cannot
// tell, none are counted at all: nothing to hold against the list.
struct ResidentPages {
  std::size_t whole = 0;
  std::size_t in = 0;
};
ResidentPages resident_pages(const void* from, const void* to) {
  constexpr std::uintptr_t page = 4096;
  const auto start = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
  if (end <= start)
    return {};
  std::vector<unsigned char> in((end - start) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, in.data()) != 0)
    return {};
  return {in.size(), static_cast<std::size_t>(std::count_if(
                         in.begin(), in.end(), [](unsigned char bit) { return (bit & 1) != 0; }))};
}

// A large room asked for again with the count of diagnostics about to come, as the lint does
// once its walk is done: huge pages under what that count fills (the last one too when nearly
// filled), and collapsing a fresh room's first one, keep what the room held and take what is
// written after, whatever the room (one on whole huge pages, or a plain copy of a large list).
// The pages of those sure to come are in before the first is written: a fresh room's hundreds
// of faults, one per page, made the first run over a large text slower than the next.
TEST(Diagnostic, ALargeRoomAskedForAgainKeepsItsDiagnostics) {
  constexpr std::size_t huge = std::size_t{2} << 20;
  const std::size_t near_huge = (huge - huge / 16) / sizeof(Diagnostic);
  for (const std::size_t count : {std::size_t{10}, near_huge, huge / sizeof(Diagnostic) + 3,
                                  (5 * huge / 2) / sizeof(Diagnostic)}) {
    std::vector<Diagnostic> on_huge_pages;
    reserve_diagnostics(on_huge_pages, (std::size_t{6} << 20) / sizeof(Diagnostic));
    std::vector<Diagnostic> copied((std::size_t{5} << 20) / sizeof(Diagnostic));
    copied.clear();
    for (auto* list : {&on_huge_pages, &copied}) {
      list->push_back(make_diagnostic(Range{}, DiagnosticSeverity::Error, "yamlSyntax", "held"));
      const Diagnostic* room = list->data();
      reserve_diagnostics(*list, count, count);
      ASSERT_EQ(list->data(), room) << count;
      const auto pages = resident_pages(list->data(), list->data() + count);
      EXPECT_EQ(pages.in, pages.whole) << count;
      while (list->size() < count)
        list->push_back(make_diagnostic(Range{{static_cast<std::uint32_t>(list->size()), 0}, {}},
                                        DiagnosticSeverity::Warning, "flowMap", "later"));
      EXPECT_EQ((*list)[0].message, "held") << count;
      for (std::size_t i = 1; i < list->size(); ++i)
        ASSERT_EQ((*list)[i].range.start.line, i) << count;
    }
  }
}

// Of a count that may not all be written (the lint's anchors and aliases), only the pages of
// those sure to come are brought in: a text of many resolved aliases must not hold a list's
// worth of pages that nothing fills. The room is larger than any block the allocator reuses
// from its heap, so its pages are fresh.
TEST(Diagnostic, OnlyThePagesOfDiagnosticsSureToComeAreBroughtIn) {
  constexpr std::size_t mib = std::size_t{1} << 20;
  std::vector<Diagnostic> list;
  list.reserve(40 * mib / sizeof(Diagnostic));
  const std::size_t count = list.capacity();
  const std::size_t sure = mib / sizeof(Diagnostic);
  reserve_diagnostics(list, count, sure);
  const auto sure_pages = resident_pages(list.data(), list.data() + sure);
  EXPECT_EQ(sure_pages.in, sure_pages.whole);
  // Past the huge pages the sure part may share (a huge page comes in whole), nothing is in.
  const auto* past = reinterpret_cast<const char*>(list.data()) + 6 * mib;
  const auto rest = resident_pages(past, list.data() + count);
  EXPECT_GT(rest.whole, 0u);
  EXPECT_EQ(rest.in, 0u);
}

// A large shared list's storage outlives the list: once its last owner lets it go, the next run
// fills the same room (its diagnostics gone) instead of growing a list on fresh pages, and
// appending to that room keeps it. A small list's storage is never kept, nor a smaller one in
// place of a larger.
TEST(Diagnostic, ALargeFreedListsRoomIsReusedOnce) {
  (void)reuse_diagnostics_storage(); // whatever an earlier test left
  const std::size_t large = (std::size_t{8} << 20) / sizeof(Diagnostic);
  std::vector<Diagnostic> list;
  reserve_diagnostics(list, large);
  list.push_back(make_diagnostic(Range{}, DiagnosticSeverity::Error, "yamlSyntax", "owned"));
  const Diagnostic* room = list.data();
  auto shared = share_diagnostics(std::move(list));
  ASSERT_EQ(shared->size(), 1u);
  EXPECT_TRUE(reuse_diagnostics_storage().capacity() == 0) << "kept while still shared";
  shared.reset();

  std::vector<Diagnostic> reused = reuse_diagnostics_storage();
  EXPECT_TRUE(reused.empty());
  EXPECT_EQ(reused.data(), room);
  EXPECT_GE(reused.capacity(), large);
  EXPECT_EQ(reuse_diagnostics_storage().capacity(), 0u) << "one list's room goes to one run";

  // Appending a step's list to the reused room moves its diagnostics in, keeping the room.
  std::vector<Diagnostic> step;
  step.push_back(make_diagnostic(Range{}, DiagnosticSeverity::Warning, "flowMap", "moved"));
  append_diagnostics(reused, std::move(step));
  ASSERT_EQ(reused.size(), 1u);
  EXPECT_EQ(reused.data(), room);
  EXPECT_EQ(reused[0].message, "moved");

  // A smaller list freed later does not replace the larger room kept.
  shared = share_diagnostics(std::move(reused));
  shared.reset();
  std::vector<Diagnostic> smaller;
  reserve_diagnostics(smaller, large / 2);
  share_diagnostics(std::move(smaller)).reset();
  std::vector<Diagnostic> small(3);
  share_diagnostics(std::move(small)).reset();
  EXPECT_EQ(reuse_diagnostics_storage().data(), room);
  EXPECT_EQ(reuse_diagnostics_storage().capacity(), 0u) << "a small list's room is not kept";
}

TEST(Position, OffsetsBecomeZeroBasedLinesAndScalarValueColumns) {
  yaml_parser::LineIndex index("a\xc3\xa9x\r\nb\n");
  struct Row {
    std::uint32_t offset;
    Position want;
  };
  for (auto row : {Row{0, {0, 0}}, Row{3, {0, 2}}, Row{4, {0, 3}}, Row{6, {1, 0}}, Row{8, {2, 0}},
                   Row{2, {0, 0}} /* inside a multi-byte character */})
    EXPECT_EQ(position_at(index, row.offset), row.want) << row.offset;
}

// One line holding characters of every UTF-8 length: "a", "é" (2 bytes), "€" (3 bytes), "😀"
// (4 bytes: two UTF-16 code units), then "z"; a CR-only second line.
TEST(Position, ColumnsCountTheUnitTheClientAgreedOn) {
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z\rq";
  struct Row {
    std::uint32_t offset;
    Position scalar_values;
    Position utf16;
  };
  const Row rows[] = {
      {0, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}},  {3, {0, 2}, {0, 2}},  {6, {0, 3}, {0, 3}},
      {10, {0, 4}, {0, 5}}, {11, {0, 5}, {0, 6}}, {12, {1, 0}, {1, 0}}, {13, {1, 1}, {1, 1}},
  };
  yaml_parser::LineIndex scalar(text, yaml_parser::ColumnUnit::ScalarValues);
  yaml_parser::LineIndex utf16(text, yaml_parser::ColumnUnit::Utf16CodeUnits);
  for (const auto& row : rows) {
    EXPECT_EQ(position_at(scalar, row.offset), row.scalar_values) << row.offset;
    EXPECT_EQ(position_at(utf16, row.offset), row.utf16) << row.offset;
    // And back: every position the server sends reads back as the same offset.
    EXPECT_EQ(offset_of(scalar, row.scalar_values), row.offset) << row.offset;
    EXPECT_EQ(offset_of(utf16, row.utf16), row.offset) << row.offset;
  }
}

// The cursor answers what `position_at` answers, for offsets in text order (its fast path), for
// offsets that jump back or skip lines (a few or hundreds: its search from the last line), and
// for offsets inside a character or a CR LF pair.
TEST(PositionCursor, AnswersAsPositionAtInAnyOrder) {
  // Lines of every length from 0 to 12, some with a two-byte character, some ending in CR LF.
  std::string many_lines;
  for (int line = 0; line < 400; ++line) {
    many_lines.append(static_cast<std::size_t>(line % 13), 'a');
    if (line % 5 == 0)
      many_lines += "\xc3\xa9";
    many_lines += line % 3 == 0 ? "\r\n" : "\n";
  }
  const std::string texts[] = {
      "",           "a: 1\nb: 2\n", "k: \xc3\xa9\xf0\x9f\x98\x80x\r\n\r\n- \xe2\x82\xacy\n",
      "\n\n\nlast", "x\ry\r\nz",    many_lines};
  for (const std::string& text : texts) {
    for (const auto unit :
         {yaml_parser::ColumnUnit::Utf16CodeUnits, yaml_parser::ColumnUnit::ScalarValues}) {
      const yaml_parser::LineIndex index(text, unit);
      const auto size = static_cast<std::uint32_t>(index.source().size());
      lsp_types::PositionCursor forward(index);
      for (std::uint32_t offset = 0; offset <= size + 2; ++offset)
        EXPECT_EQ(forward.at(offset), lsp_types::position_at(index, offset))
            << text << " " << offset;
      for (const std::uint32_t stride : {7u, 61u, 997u}) {
        lsp_types::PositionCursor jumping(index);
        for (std::uint32_t step = 0; step <= 2 * size + 2; ++step) {
          const std::uint32_t offset = (step * stride) % (size + 3);
          EXPECT_EQ(jumping.at(offset), lsp_types::position_at(index, offset))
              << text << " " << offset << " stride " << stride;
        }
      }
      // A range is its two ends.
      lsp_types::PositionCursor ranges(index);
      for (std::uint32_t start = 0; start <= size; start += 5) {
        const yaml_parser::Span span{start, std::min(size, start + 40)};
        EXPECT_EQ(ranges.range(span), lsp_types::range_of(index, span)) << text << " " << start;
      }
    }
  }
}

TEST(Position, PositionsBeyondTheTextClampToItsLinesAndEnd) {
  yaml_parser::LineIndex utf16("ab\xf0\x9f\x98\x80\nc", yaml_parser::ColumnUnit::Utf16CodeUnits);
  EXPECT_EQ(offset_of(utf16, {0, 3}), 2u);  // the second half of a pair: the character's start
  EXPECT_EQ(offset_of(utf16, {0, 99}), 6u); // past the line's end: before its break
  EXPECT_EQ(offset_of(utf16, {1, 99}), 8u); // the last line ends at the text's end
  EXPECT_EQ(offset_of(utf16, {7, 0}), 8u);  // a line past the last: the text's end
}

} // namespace

namespace {

// The text writer must give exactly the value the tree form gives, for every member and for
// texts that need escaping or mending.
TEST(DiagnosticText, EqualsTheTreeForm) {
  using namespace lsp_types;
  std::vector<Diagnostic> list;
  list.push_back(make_diagnostic(Range{{0, 0}, {0, 4294967295u}}, DiagnosticSeverity::Error,
                                 "yamlSyntax", "plain"));
  auto tagged = make_diagnostic(Range{{3, 1}, {4, 2}}, DiagnosticSeverity::Warning, "unusedAnchor",
                                "quote \" backslash \\ tab \t nl \n ctl \x01 del \x7f é 😀");
  tagged.tags = std::vector{DiagnosticTag::Unnecessary, DiagnosticTag::Deprecated};
  list.push_back(tagged);
  Diagnostic bare;
  bare.message = "bad utf-8 \xff\xc3 end";
  bare.code = DiagnosticCode{std::in_place_index<0>, -7};
  list.push_back(bare);

  auto text = diagnostics_json_text(list);
  // The tree form mends ill-formed UTF-8 only when it is dumped.
  auto tree_text = to_json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  EXPECT_EQ(text, tree_text);
  list.pop_back();
  EXPECT_EQ(nlohmann::json::parse(diagnostics_json_text(list)), to_json(list));
  EXPECT_EQ(diagnostics_json_text({}), "[]");
}

// The protocol's numbers end at 2^31 - 1; a larger line or character (a client's own position
// sent back, a saturated end) is written as that, in both the tree and the text form.
TEST(DiagnosticText, NumbersStayWithinTheProtocolsRange) {
  using namespace lsp_types;
  const auto d = make_diagnostic(Range{{4294967295u, 2147483648u}, {2147483647u, 4294967295u}},
                                 DiagnosticSeverity::Error, "yamlSyntax", "far");
  const auto tree = to_json(std::vector{d});
  EXPECT_EQ(nlohmann::json::parse(diagnostics_json_text({d})), tree);
  const auto& range = tree[0]["range"];
  for (const auto* end : {"start", "end"}) {
    EXPECT_EQ(range[end]["line"], 2147483647u) << end;
    EXPECT_EQ(range[end]["character"], 2147483647u) << end;
  }
  EXPECT_EQ(to_json(Position{7, 2147483646u})["character"], 2147483646u);
}

} // namespace
