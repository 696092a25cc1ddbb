// Colors and links of any loaded YAML, and presentations of any floats: no crash, no hang, no
// undefined behaviour (a float-to-integer conversion out of range is one). Every range must lie
// inside the text on valid positions (a position read back through the line index gives itself:
// never past a line's end, never inside a UTF-16 pair), in both column units; a color's range is
// one non-empty line and its components are finite with alpha in 0..1; presentations are three
// ASCII labels without "nan" or "inf".
#include "decorators/color.hpp"
#include "decorators/document_links.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "decorators_fuzz: %s\n", what);
  std::abort();
}

void check_position(const yaml_parser::LineIndex& index, lsp_types::Position p) {
  if (p.line >= index.line_count())
    fail("line past the text");
  const std::uint32_t offset = lsp_types::offset_of(index, p);
  if (offset > index.source().size())
    fail("offset past the text");
  if (!(lsp_types::position_at(index, offset) == p))
    fail("position that is no position of the text");
}

void check_range(const yaml_parser::LineIndex& index, const lsp_types::Range& r) {
  check_position(index, r.start);
  check_position(index, r.end);
  if (r.end < r.start)
    fail("range ends before it starts");
}

void check_text(std::string_view text, yaml_parser::ColumnUnit unit) {
  const auto snapshot =
      document_store::Snapshot::build("file:///f/doc.yaml", 1, std::string(text), unit);
  const auto& index = snapshot->line_index();

  std::vector<decorators::color::ColorMatch> colors;
  for (const auto& document : snapshot->documents())
    decorators::color::walk_node_value(document.root, colors, index);
  for (const auto& match : colors) {
    // The range the handler answers for the color's bytes.
    const lsp_types::Range range = lsp_types::range_of(index, match.span);
    check_range(index, range);
    if (range.start.line != range.end.line)
      fail("color over several lines");
    if (!(range.start < range.end))
      fail("empty color range");
    const auto& c = match.color;
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue) ||
        !std::isfinite(c.alpha))
      fail("color not finite");
    if (c.alpha < 0 || c.alpha > 1)
      fail("alpha outside 0..1");
  }

  const auto base = url::parse(snapshot->uri());
  std::vector<decorators::document_links::DocumentLink> links;
  for (const auto& document : snapshot->documents())
    decorators::document_links::collect_node_links(document.root, &*base, links, index);
  for (const auto& link : links) {
    check_range(index, lsp_types::range_of(index, link.span));
    if (link.target.href().empty())
      fail("empty link target");
  }
}

void check_presentations(const std::uint8_t* data, std::size_t size) {
  float f[4] = {};
  std::memcpy(f, data, std::min(size, sizeof f));
  const auto labels = decorators::color::color_presentations({f[0], f[1], f[2], f[3]});
  if (labels.size() != 3)
    fail("not three presentations");
  for (const auto& p : labels) {
    if (p.label.empty())
      fail("empty label");
    for (char c : p.label)
      if (static_cast<unsigned char>(c) >= 0x80)
        fail("label beyond ASCII");
    if (p.label.find("nan") != std::string::npos || p.label.find("inf") != std::string::npos)
      fail("label with a non-finite number");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::uint8_t mode = data[0];
  ++data, --size;
  if (mode == 0xFF) {
    check_presentations(data, size);
    return 0;
  }
  if (size > 64 * 1024)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_text(text, mode & 1 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                            : yaml_parser::ColumnUnit::ScalarValues);
  // The recognisers straight on the bytes (no loader, so also broken UTF-8).
  for (const auto& [offset, found] : decorators::color::find_colors(text))
    if (offset + found.length > text.size() || found.length == 0)
      fail("color text outside the line");
  if (const auto named = decorators::color::named_color_of(text))
    if (named->first + named->second.length > text.size() || named->second.length == 0)
      fail("named color outside the value");
  for (const auto& [offset, length] : decorators::document_links::find_urls(text))
    if (offset + length > text.size())
      fail("URL outside the value");
  return 0;
}
