// Hovers at pseudo-random positions of a fuzzed YAML text with a small schema built from the
// text's own keys: no crash, no hang, no undefined behaviour. The first eight bytes of the input
// drive the schema, the positions and the column unit; the rest is the text. Every answer must
// be valid UTF-8 and start with the path and kind lines; the node the walk finds must hold the
// cursor's offset; every code span written must read back, under CommonMark's rules, as exactly
// the text it shows.
#include "document_store/snapshot.hpp"
#include "hover/hover.hpp"
#include "lsp_types/position.hpp"
#include "schema/compile.hpp"
#include "yaml_parser/utf8.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using yaml_parser::Node;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "hover_fuzz: %s\n", what);
  std::abort();
}

// xorshift: positions and schema shapes from the input's control bytes, reproducibly.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
};

// Up to 16 scalar keys of the text, breadth first, for property names.
std::vector<std::string> keys_of(const std::vector<yaml_parser::Document>& documents) {
  std::vector<std::string> keys;
  std::vector<const Node*> queue;
  for (const auto& d : documents)
    queue.push_back(&d.root);
  for (std::size_t i = 0; i < queue.size() && keys.size() < 16 && i < 4096; ++i) {
    if (const auto* m = queue[i]->get<Node::Mapping>()) {
      for (const auto& [k, v] : m->entries) {
        if (const auto* s = k.get<Node::Scalar>(); s && keys.size() < 16)
          keys.push_back(s->value.str());
        queue.push_back(&v);
      }
    } else if (const auto* s = queue[i]->get<Node::Sequence>()) {
      for (const auto& item : s->items)
        queue.push_back(&item);
    }
  }
  return keys;
}

nlohmann::json random_value(Random& r, const std::vector<std::string>& keys, int depth) {
  switch (r.below(depth > 2 ? 5 : 7)) {
  case 0:
    return nullptr;
  case 1:
    return r.below(2) == 1;
  case 2:
    return static_cast<std::int64_t>(r.next() % 2001) - 1000;
  case 3:
    return static_cast<double>(r.below(1000)) / 7.0;
  case 4:
    return keys.empty() ? std::string("`x``\n") : keys[r.below(keys.size())] + "`";
  case 5: {
    auto a = nlohmann::json::array();
    for (std::uint64_t i = r.below(5); i > 0; --i)
      a.push_back(random_value(r, keys, depth + 1));
    return a;
  }
  default: {
    auto o = nlohmann::json::object();
    for (std::uint64_t i = r.below(4); i > 0; --i)
      o[keys.empty() ? "k" : keys[r.below(keys.size())]] = random_value(r, keys, depth + 1);
    return o;
  }
  }
}

nlohmann::json random_schema(Random& r, const std::vector<std::string>& keys, int depth) {
  auto s = nlohmann::json::object();
  if (r.below(3) == 0)
    s["description"] =
        keys.empty() ? "d" : keys[r.below(keys.size())] + std::string(r.below(300), 'x');
  if (r.below(3) == 0)
    s["title"] = "t";
  if (r.below(3) == 0)
    s["type"] = r.below(2) ? nlohmann::json("string") : nlohmann::json::array({"string", "null"});
  if (r.below(3) == 0)
    s["default"] = random_value(r, keys, 0);
  if (r.below(3) == 0) {
    auto examples = nlohmann::json::array();
    for (std::uint64_t i = r.below(6); i > 0; --i)
      examples.push_back(random_value(r, keys, 0));
    s["examples"] = examples;
  }
  if (depth >= 4)
    return s;
  if (!keys.empty() && r.below(4) != 0) {
    auto properties = nlohmann::json::object();
    for (std::uint64_t i = r.below(6); i > 0; --i)
      properties[keys[r.below(keys.size())]] = random_schema(r, keys, depth + 1);
    s["properties"] = properties;
  }
  if (r.below(3) == 0)
    s["items"] = random_schema(r, keys, depth + 1);
  for (const char* combinator : {"allOf", "anyOf", "oneOf"})
    if (r.below(5) == 0) {
      auto branches = nlohmann::json::array();
      for (std::uint64_t i = 1 + r.below(3); i > 0; --i)
        branches.push_back(random_schema(r, keys, depth + 1));
      s[combinator] = branches;
    }
  return s;
}

// CommonMark's reading of one code span: the content between the fences, line endings as
// spaces, one space stripped from each end when both ends have one and not all is space.
// Fails when the text is not one code span (a fence run of the same length inside).
std::string read_code_span(std::string_view span) {
  std::size_t n = 0;
  while (n < span.size() && span[n] == '`')
    ++n;
  if (n == 0 || span.size() < 2 * n + 1 || span.substr(span.size() - n) != std::string(n, '`') ||
      span[span.size() - n - 1] == '`')
    fail("code span fences do not match");
  std::string_view inner = span.substr(n, span.size() - 2 * n);
  for (std::size_t i = 0; i < inner.size();) {
    std::size_t run = 0;
    while (i + run < inner.size() && inner[i + run] == '`')
      ++run;
    if (run == n)
      fail("a backtick run inside closes the code span early");
    i += run == 0 ? 1 : run;
  }
  std::string content;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\r' && i + 1 < inner.size() && inner[i + 1] == '\n')
      continue; // CR LF is one line ending
    content += inner[i] == '\n' || inner[i] == '\r' ? ' ' : inner[i];
  }
  if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
      content.find_first_not_of(' ') != std::string::npos)
    content = content.substr(1, content.size() - 2);
  return content;
}

void check_code_span(std::string_view text) {
  const std::string span = hover::escape_for_code_span(text);
  std::string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    expected += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
  }
  if (text.empty())
    expected = " "; // shown as an empty-looking span rather than as two bare backticks
  if (read_code_span(span) != expected)
    fail("a code span does not show its text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || size > 4096)
    return 0;
  std::uint64_t seed = 0;
  for (int i = 0; i < 8; ++i)
    seed = (seed << 8) | data[i];
  Random r{seed | 1};
  const std::string text(reinterpret_cast<const char*>(data) + 8, size - 8);
  const auto unit = (seed & 1) != 0 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                    : yaml_parser::ColumnUnit::ScalarValues;
  const auto snapshot = document_store::Snapshot::build("file:///f.yaml", 1, text, unit);
  const auto& documents = snapshot->documents();
  if (documents.empty())
    return 0;

  const auto keys = keys_of(documents);
  const auto schema_json = random_schema(r, keys, 0);
  const auto schema =
      schema::parse_schema_with_root(schema_json, schema_json, std::nullopt, nullptr, 0);

  const auto& index = snapshot->line_index();
  const std::uint32_t lines = index.line_count();
  for (int i = 0; i < 64; ++i) {
    const lsp_types::Position position{static_cast<std::uint32_t>(r.below(lines + 2)),
                                       static_cast<std::uint32_t>(r.below(80))};
    const std::uint32_t offset = lsp_types::offset_of(index, position);
    const auto answer = hover::hover_at(documents, offset, schema.get());
    std::optional<hover::Target> target;
    for (const auto& d : documents) {
      const auto root = d.root.loc();
      if (root.start <= offset && offset < root.end) {
        hover::Path path;
        target = hover::walk_node(d.root, offset, path);
        if (!path.empty())
          fail("the walk left segments on the scratch path");
        if (target)
          break;
      }
    }
    if (answer.has_value() != target.has_value())
      fail("hover and the walk disagree");
    if (!answer)
      continue;
    const auto& md = answer->markdown;
    if (!yaml_parser::utf8::is_valid(md))
      fail("the hover text is not valid UTF-8");
    if (md.rfind("**Path:** `", 0) != 0 || md.find("\n\n**Type:** ") == std::string::npos)
      fail("the hover text lacks its path or kind");
    // The node found holds the cursor, or it is the value of the key that does.
    const auto loc = target->node->loc();
    const bool on_node = loc.start <= offset && offset < loc.end;
    if (!on_node && (target->path.empty() ||
                     !std::holds_alternative<hover::PathSegment::Key>(target->path.back().value)))
      fail("the node found does not hold the cursor");
    check_code_span(hover::path_text(target->path));
    if (const auto* scalar = target->node->get<Node::Scalar>())
      check_code_span(scalar->value.view());
  }
  return 0;
}
