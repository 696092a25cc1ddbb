// Loads any bytes with the server's loader limits and runs every lint check over the result,
// then the scalar helpers over every scalar: no crash, no hang, no undefined behaviour. Every
// diagnostic (the syntax one of a text that does not load too) must carry the server's fields, a
// known code and a range on the text in the column unit its index counts (the low bit of the
// input's length picks UTF-16 or scalar values), whose end is not before its start; only a
// flow-style end may stand one past its line, as it takes in the closing bracket. `lint` with
// every check on must give the same diagnostics as the checks run one by one, in any order:
// `lint` runs each check over every document before the next check, the checks one by one here
// take one document at a time.
#include "document_store/parse_yaml.hpp"
#include "lint/anchors.hpp"
#include "lint/custom_tag.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/lint.hpp"
#include "lint/yaml11_compat.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "ranges_on_text.hpp"
#include "scalar_helpers/scalar_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

namespace v = lint;
using yaml_parser::Node;

[[noreturn]] void fail(const char* what) { fuzz_checks::fail("lint_fuzz", what); }

void check_diagnostic(const lsp_types::Diagnostic& d, const yaml_parser::LineIndex& index) {
  namespace codes = lsp_types::codes;
  static constexpr std::string_view known_codes[] = {
      codes::duplicate_key, codes::unresolved_alias, codes::unused_anchor,  codes::flow_map,
      codes::flow_seq,      codes::map_key_order,    codes::yaml11_boolean, codes::yaml11_octal,
      codes::unknown_tag,   codes::tag_type_mismatch};
  bool known = false;
  for (auto code : known_codes)
    known = known || d.code_text() == code;
  if (!known)
    fail("unknown code");
  if (!d.severity || !d.source || *d.source != "kavex-yaml")
    fail("missing server fields");
  const bool flow = d.code_text() == codes::flow_map || d.code_text() == codes::flow_seq;
  fuzz_checks::check_range("lint_fuzz", index, d.range, flow ? 1 : 0);
  if (d.tags.has_value() != (d.code_text() == codes::unused_anchor))
    fail("tags on the wrong code");
}

// The helpers over one scalar's text: the readers must agree with each other.
void check_scalar(std::string_view text) {
  if (scalar_helpers::is_yaml11_bool(text)) {
    const auto canonical = scalar_helpers::yaml11_bool_canonical(text);
    if (canonical != "true" && canonical != "false")
      fail("canonical form");
  }
  if (const auto integer = scalar_helpers::parse_integer(text)) {
    if (scalar_helpers::parse_float(text).has_value() && text.find_first_of(".eE") == text.npos)
      fail("an integer text read as a float");
  }
  if (scalar_helpers::is_yaml11_octal(text) && text.size() > 1 &&
      scalar_helpers::parse_integer(text).has_value())
    fail("a leading-zero text read as an integer");
  (void)scalar_helpers::parse_float(text);
}

void visit_scalars(const Node& node, std::size_t depth) {
  if (depth > 600)
    fail("tree deeper than the loader allows");
  if (const auto* s = node.get<Node::Scalar>()) {
    check_scalar(s->value);
  } else if (const auto* m = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : m->entries) {
      visit_scalars(key, depth + 1);
      visit_scalars(value, depth + 1);
    }
  } else if (const auto* q = node.get<Node::Sequence>()) {
    for (const auto& item : q->items)
      visit_scalars(item, depth + 1);
  }
}

// The diagnostics in one order whatever order they came in, so that two lists compare as
// multisets.
std::vector<lsp_types::Diagnostic> sorted(std::vector<lsp_types::Diagnostic> list) {
  const auto key = [](const lsp_types::Diagnostic& d) {
    return std::tie(d.range.start, d.range.end, d.code, d.message, d.severity, d.source, d.tags);
  };
  std::sort(list.begin(), list.end(),
            [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_scalar(text.substr(0, 64));
  (void)v::custom_tag::parse_custom_tag(text.substr(0, 64));

  const auto unit = (size & 1) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                    : yaml_parser::ColumnUnit::ScalarValues;
  const auto index = std::make_shared<const yaml_parser::LineIndex>(
      std::make_shared<const std::string>(text), unit);
  const auto parsed = document_store::parse_yaml(index);
  for (const auto& d : parsed.diagnostics)
    fuzz_checks::check_range("lint_fuzz", *index, d.range);
  const auto& documents = parsed.documents;
  std::vector<lsp_types::Diagnostic> out = v::anchors::validate_unused_anchors(documents);
  for (const auto& d : documents) {
    v::flow_style::collect_flow_style_diagnostics(d.root, out, 2, 0, d.line_index());
    v::duplicate_keys::check_node_for_duplicate_keys(d.root, out, 1, 0, d.line_index());
    v::key_ordering::check_yaml_ordering(d.root, out, 0, d.line_index());
  }
  // Declared tags taken from the text itself, so that found, mismatched and unknown tags all
  // occur.
  std::vector<v::custom_tag::CustomTag> tags{
      v::custom_tag::parse_custom_tag("!a scalar"), v::custom_tag::parse_custom_tag("!b mapping"),
      v::custom_tag::parse_custom_tag("!c sequence"), v::custom_tag::parse_custom_tag("!d")};
  auto tagged = v::custom_tags_validation::validate_custom_tags(documents, tags);
  out.insert(out.end(), tagged.begin(), tagged.end());
  for (const auto& d : documents) {
    v::yaml11_compat::collect_yaml11_diagnostics(d.root, out, 0, d.line_index());
    visit_scalars(d.root, 0);
  }
  for (const auto& d : out)
    check_diagnostic(d, *index);

  v::LintOptions options;
  options.key_ordering = true;
  options.custom_tags = tags;
  if (sorted(v::lint(documents, options)) != sorted(std::move(out)))
    fail("lint differs from the checks run one by one");
  return 0;
}
