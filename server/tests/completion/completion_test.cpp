// complete_at on annotated texts ("^" marks the cursor): the document's own candidates, the
// schema's, their merge, the caps, and positions after characters outside the BMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "completion/complete.hpp"
#include "completion/document_candidates.hpp"
#include "completion_fixture.hpp"

namespace {

using completion_test::lines;
using completion_test::sorted_lines;
using Lines = std::vector<std::string>;

// A Deployment-like schema.
constexpr const char* kDeployment = R"({
  "type": "object",
  "required": ["apiVersion", "kind", "metadata"],
  "properties": {
    "apiVersion": {"type": "string", "description": "The versioned schema"},
    "kind": {"type": "string", "enum": ["Deployment", "StatefulSet"]},
    "metadata": {"type": "object", "properties": {"name": {"type": "string"}}},
    "replicas": {"type": ["integer", "null"]},
    "paused": {"type": "boolean"},
    "old": {"deprecated": true, "description": "Gone"},
    "spec": {"type": "object", "properties": {"containers": {"type": "array", "items": {
      "type": "object", "required": ["name", "image"],
      "properties": {"name": {"type": "string"}, "image": {"type": "string"},
                     "ports": {"type": "array"}}}}}}
  }
})";

TEST(Completion, FromTheDocumentAlone) {
  struct Row {
    const char* marked;
    Lines expected;
  };
  const Row rows[] = {
      // A blank line of a mapping: every key there starts on another line.
      {"a: 1\n^\nb: 2\n", {}},
      // On a key: never a key the mapping already has (a duplicate once accepted); the key under
      // the cursor does not count, but its text elsewhere in the mapping does.
      {"a: 1\nb^: 2\nc: 3\na: 4\n", {}},
      {"- a: 1\n  b: 2\n- a: 3\n  c^: 4\n", {"b (Field)"}},
      {"- a: 1\n  b: 2\n- b: 3\n  b^: 4\n", {"a (Field)"}},
      {"{a: 1, b: 2, c^}", {}},
      // On a key of a sequence item: the keys of every item, minus the typed one.
      {"- name: x\n  port: 1\n- na^: y\n", {"name (Field)", "port (Field)"}},
      // A sequence inside an item of another: the walk fails, the mapping's own keys would
      // answer, and each of them is already there.
      {"- - a: 1\n  - b^: 2\n    c: 3\n", {}},
      // In a sequence item: the keys other items use that this one lacks.
      {"- name: a\n  port: 1\n- name: b\n  ^\n", {"port (Field)"}},
      {"- name: a\n- ^\n", {"name (Field)"}},
      {"- name: a\n  port: 1\n- na^", {"name (Field)", "port (Field)"}},
      // On a value: the key's values elsewhere, once each, in document order; not the
      // cursor's own entry, empty values or collections.
      {"- env: prod\n- env: dev\n- env: prod\n- env: ^\n- env: ''\n- env: [x]\n- envs: qa\n",
       {"prod (Value)", "dev (Value)"}},
      {"a:\n  env: x\nb:\n  c:\n    env: y\nenv: ^", {"x (Value)", "y (Value)"}},
      // Several documents: the values of the document that holds the cursor's line.
      {"kind: A\n---\nkind: B\nsub:\n  kind: ^\n", {"B (Value)"}},
      {"^", {}},
      {"# nothing but a comment\n^", {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(lines(row.marked), row.expected) << row.marked;
}

TEST(Completion, SchemaPropertiesAndTheRequiredSnippet) {
  struct Row {
    const char* marked;
    Lines expected; // sorted
  };
  const Row rows[] = {
      // A blank line of the root mapping: the missing properties and the snippet.
      {"apiVersion: v1\n^\n",
       {"(all required) (Snippet) detail=2 required properties sort=! "
        "insert=kind: ${1:\"\"}\\nmetadata: ${2:{\\}} snippet",
        "kind (Field) detail=string", "metadata (Field) detail=object",
        "old (Field) sort=~old deprecated doc=Gone", "paused (Field) detail=boolean",
        "replicas (Field) detail=integer | null", "spec (Field) detail=object"}},
      // A nested mapping.
      {"metadata:\n  other: 1\n  ^\n", {"name (Field) detail=string"}},
      {"metadata:\n  name: x\n  ^\n", {}},
      // A partly typed key: only its own text is taken and present keys come back (once, as the
      // schema's items). No snippet: its lines would replace one key that a value follows.
      {"apiVersion: v1\nkin^: x\n",
       {"apiVersion (Field) detail=string doc=The versioned schema", "kind (Field) detail=string",
        "metadata (Field) detail=object", "old (Field) sort=~old deprecated doc=Gone",
        "paused (Field) detail=boolean", "replicas (Field) detail=integer | null",
        "spec (Field) detail=object"}},
      // A complete property name: the mapping's other keys are taken.
      {"apiVersion: v1\nkind^: x\nmetadata: {}\n",
       {"old (Field) sort=~old deprecated doc=Gone", "paused (Field) detail=boolean",
        "replicas (Field) detail=integer | null", "spec (Field) detail=object"}},
      // A document key the schema does not know is kept after the schema's items.
      {"custom: 1\nkin^: x\n",
       {"apiVersion (Field) detail=string doc=The versioned schema", "custom (Field)",
        "kind (Field) detail=string", "metadata (Field) detail=object",
        "old (Field) sort=~old deprecated doc=Gone", "paused (Field) detail=boolean",
        "replicas (Field) detail=integer | null", "spec (Field) detail=object"}},
      // A new item of a sequence: the item's properties and its snippet.
      {"spec:\n  containers:\n    - ^",
       {"(all required) (Snippet) detail=2 required properties sort=! "
        "insert=name: ${1:\"\"}\\nimage: ${2:\"\"} snippet",
        "image (Field) detail=string", "name (Field) detail=string", "ports (Field) detail=array"}},
      // Inside an item: what the item lacks; one required name left makes no snippet.
      {"spec:\n  containers:\n    - name: a\n      ^\n",
       {"image (Field) detail=string", "ports (Field) detail=array"}},
      {"spec:\n  containers:\n    - name: a\n    - im^",
       {"(all required) (Snippet) detail=2 required properties sort=! "
        "insert=name: ${1:\"\"}\\nimage: ${2:\"\"} snippet",
        "image (Field) detail=string", "name (Field) detail=string", "ports (Field) detail=array"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(sorted_lines(row.marked, kDeployment), row.expected) << row.marked;
}

TEST(Completion, SchemaValues) {
  struct Row {
    const char* marked;
    Lines expected;
  };
  const Row rows[] = {
      {"kind: Dep^", {"Deployment (Value) detail=string", "StatefulSet (Value) detail=string"}},
      {"kind: ^\napiVersion: v1\n",
       {"Deployment (Value) detail=string", "StatefulSet (Value) detail=string"}},
      {"paused: ^", {"true (Value)", "false (Value)"}},
      // No schema values: the document's own.
      {"- replicas: 3\n- replicas: ^\n", {"3 (Value)"}},
      // The schema has nothing at the path (the root is no sequence): the document's values.
      {"- kind: Deployment\n- kind: ^\n", {"Deployment (Value)"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(lines(row.marked, kDeployment), row.expected) << row.marked;

  // Enum labels: arrays and objects skipped, numbers as JSON writes them, long texts cut in the
  // label and inserted whole.
  const std::string long_text(60, 'x');
  const std::string schema = R"({"properties": {"v": {"enum": [1, "a", null, true, [1], {"o": 1},
                                2.5, 1.0, -3, ")" +
                             long_text + R"("]}}})";
  EXPECT_EQ(
      lines("v: ^", schema),
      (Lines{"1 (Value)", "a (Value)", "null (Value)", "true (Value)", "2.5 (Value)", "1.0 (Value)",
             "-3 (Value)", std::string(49, 'x') + "\xE2\x80\xA6 (Value) insert=" + long_text}));
  // Only the single type boolean offers the booleans.
  EXPECT_EQ(lines("v: ^", R"({"properties": {"v": {"type": ["boolean", "null"]}}})"), Lines{});
}

TEST(Completion, SnippetDefaultsAndEscapes) {
  const char* schema = R"({
    "required": ["a", "b", "c", "d", "e", "f", "g", "h", "b", "$x}"],
    "properties": {"b": {"type": "string"}, "c": {"type": "array"}, "d": {"type": "boolean"},
                   "e": {"type": "integer"}, "f": {"type": "null"}, "g": {"type": ["string"]},
                   "h": {"type": "number"}}
  })";
  const auto got = lines("a: 1\n^\n", schema);
  ASSERT_FALSE(got.empty());
  // "a" is present; "b" is listed twice but inserted once; "$x}" is quoted ("}" would end a flow
  // collection) and its "$" and "}" are kept literal.
  EXPECT_EQ(got.back(), "(all required) (Snippet) detail=8 required properties sort=! "
                        "insert=b: ${1:\"\"}\\nc: ${2:[]}\\nd: ${3:false}\\ne: ${4:0}\\nf: "
                        "${5:}\\ng: ${6:}\\nh: ${7:0}\\n\"\\$x\\}\": ${8:} snippet");
  // One name left: no snippet.
  EXPECT_EQ(lines("a: 1\n^\n", R"({"required": ["a", "b"], "properties": {"z": {}}})"),
            (Lines{"z (Field)"}));
}

TEST(Completion, BranchesOfTheSchema) {
  // A segment found in properties never looks at the branches.
  EXPECT_EQ(lines("a: ^", R"({"properties": {"a": {"enum": ["direct"]}},
                             "allOf": [{"properties": {"a": {"enum": ["branch"]}}}]})"),
            Lines{"direct (Value)"});
  // allOf, anyOf, oneOf are searched when properties fail; their properties are offered.
  EXPECT_EQ(lines("a: ^", R"({"anyOf": [{"properties": {"b": {}}},
                                        {"properties": {"a": {"enum": ["any"]}}}]})"),
            Lines{"any (Value)"});
  EXPECT_EQ(sorted_lines("z: 1\n^", R"({"allOf": [{"properties": {"a": {}}}],
                                        "oneOf": [{"properties": {"b": {}}}]})"),
            (Lines{"a (Field)", "b (Field)"}));
  // Items are taken only from the schema itself, never from a branch.
  EXPECT_EQ(lines("- ^", R"({"allOf": [{"items": {"properties": {"k": {}}}}]})"), Lines{});
  EXPECT_EQ(lines("- ^", R"({"items": {"properties": {"k": {}}}})"), Lines{"k (Field)"});
}

// An action's "runs", cut down to the fault: three alternatives told apart by "using" and by the
// keys each requires. Where the mapping at the path contradicts a branch (a required key it
// lacks, a const or enum of one of its keys that the value fails) the branch is passed over; the
// value at the cursor is the one being typed and rules out nothing. When every branch is
// contradicted none is passed over; the values of all branches left are offered, each once.
constexpr const char* kRuns = R"({"properties": {"runs": {"oneOf": [
  {"type": "object", "required": ["using", "main"],
   "properties": {"using": {"enum": ["node20", "node24"]}, "main": {"type": "string"},
                  "env": {"properties": {"NODE_OPTIONS": {}}}}},
  {"type": "object", "required": ["using", "steps"],
   "properties": {"using": {"const": "composite"}, "steps": {"type": "array"}}},
  {"type": "object", "required": ["using", "image"],
   "properties": {"using": {"const": "docker"}, "image": {"type": "string"},
                  "env": {"properties": {"DOCKER_HOST": {}}}}}
]},
"jobs": {"items": {"anyOf": [
  {"properties": {"kind": {"const": "a"}, "mode": {"enum": ["fast", "slow"]}}},
  {"properties": {"kind": {"const": "b"}, "mode": {"enum": ["slow", "off"]}}}
]}}}})";

TEST(Completion, AlternativesTheMappingContradictsArePassedOver) {
  struct Row {
    const char* marked;
    Lines expected; // sorted
  };
  const Lines all_using = {"composite (Value)", "docker (Value)", "node20 (Value)",
                           "node24 (Value)"};
  const Row rows[] = {
      // The fault: only the first branch's node20 and node24 were offered.
      {"runs:\n  using: composite^\n  steps:\n    - run: echo\n", {"composite (Value)"}},
      {"runs:\n  using: ^\n  steps: []\n", {"composite (Value)"}},
      {"runs:\n  using: no^\n  main: index.js\n", {"node20 (Value)", "node24 (Value)"}},
      {"runs:\n  image: x\n  using: ^\n", {"docker (Value)"}},
      // Every branch lacks a required key yet: none is passed over, every branch's values once.
      {"runs:\n  using: ^\n", all_using},
      // Two branches left.
      {"runs:\n  main: a\n  image: b\n  using: ^\n",
       {"docker (Value)", "node20 (Value)", "node24 (Value)"}},
      // Told apart by another key's const, in an item of a sequence; the values both branches
      // share are offered once.
      {"jobs:\n- kind: b\n  mode: ^\n", {"off (Value)", "slow (Value)"}},
      {"jobs:\n- kind: a\n- kind: b\n  mode: ^\n", {"off (Value)", "slow (Value)"}},
      {"jobs:\n- mode: ^\n", {"fast (Value)", "off (Value)", "slow (Value)"}},
      // Keys below a key that several branches describe: those of the branches left.
      {"runs:\n  using: docker\n  image: x\n  env:\n    ^\n", {"DOCKER_HOST (Field)"}},
      {"runs:\n  using: node20\n  main: x\n  env:\n    ^\n", {"NODE_OPTIONS (Field)"}},
      {"runs:\n  env:\n    ^\n", {"DOCKER_HOST (Field)", "NODE_OPTIONS (Field)"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(sorted_lines(row.marked, kRuns), row.expected) << row.marked;
}

// A workflow-like schema: a mapping under "on", a sequence of steps, required names.
constexpr const char* kWorkflow = R"({
  "type": "object",
  "required": ["on", "jobs"],
  "properties": {
    "name": {"type": "string"},
    "on": {"type": "object", "properties": {"push": {"type": "object"},
                                            "pull_request": {"type": "object"}}},
    "jobs": {"type": "object"},
    "steps": {"type": "array", "items": {"type": "object", "properties": {
      "run": {"type": "string"}, "uses": {"type": "string"}}}}
  }
})";

TEST(Completion, BlankLinesOfferWhatTheColumnSays) {
  struct Row {
    const char* marked;
    Lines expected; // sorted
  };
  const Lines root_snippet = {"(all required) (Snippet) detail=2 required properties sort=! "
                              "insert=on: ${1:{\\}}\\njobs: ${2:{\\}} snippet"};
  const Row rows[] = {
      // Under a key with an empty value: that key's properties.
      {"on:\n  ^\nname: x", {"pull_request (Field) detail=object", "push (Field) detail=object"}},
      // Under a key whose mapping starts below: the properties it lacks.
      {"on:\n  ^\n  push: {}\nname: x", {"pull_request (Field) detail=object"}},
      // Left of a nested mapping's keys: the root's.
      {"on:\n  push: {}\n^\nname: x", {"jobs (Field) detail=object", "steps (Field) detail=array"}},
      {"on:\n  push: {}\n\n^name: x", {"jobs (Field) detail=object", "steps (Field) detail=array"}},
      // After a sequence, at the end of the text: the root's; at the item's keys: the item's.
      {"steps:\n  - run: x\n\n^",
       {root_snippet[0], "jobs (Field) detail=object", "name (Field) detail=string",
        "on (Field) detail=object"}},
      {"steps:\n  - run: x\n    ^", {"uses (Field) detail=string"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(sorted_lines(row.marked, kWorkflow), row.expected) << row.marked;
}

TEST(Completion, AnEmptyDocumentOffersTheRootProperties) {
  const Lines all = {"(all required) (Snippet) detail=2 required properties sort=! "
                     "insert=on: ${1:{\\}}\\njobs: ${2:{\\}} snippet",
                     "jobs (Field) detail=object", "name (Field) detail=string",
                     "on (Field) detail=object", "steps (Field) detail=array"};
  for (const char* marked :
       {"^", "# yaml-language-server: $schema=w.json\n^",
        "# yaml-language-server: $schema=w.json\n\n  ^", "---\n^", "# a\n\n# b\n^\n# c\n"})
    EXPECT_EQ(sorted_lines(marked, kWorkflow), all) << marked;
  // Inside the comment, or in a text that did not load: nothing.
  EXPECT_EQ(lines("# yaml-lang^uage-server\n", kWorkflow), Lines{});
  EXPECT_EQ(lines("a: [\n^\n", kWorkflow), Lines{});
  // Without a schema there is nothing to offer.
  EXPECT_EQ(lines("# comment\n^"), Lines{});
}

TEST(Completion, ValuesThroughTheBranches) {
  struct Row {
    const char* value_schema;
    Lines expected;
  };
  const Row rows[] = {
      // An enum in one anyOf branch, an object in the other.
      {R"({"anyOf": [{"enum": ["read-all", "write-all"]}, {"type": "object"}]})",
       {"read-all (Value)", "write-all (Value)"}},
      // const values and booleans in branches, the record's own values first, each label once.
      {R"({"enum": ["a"], "oneOf": [{"const": "b"}, {"const": "a"}, {"type": "boolean"},
                                     {"type": "string", "enum": ["c", "b"]}]})",
       {"a (Value)", "b (Value)", "true (Value)", "false (Value)", "c (Value) detail=string"}},
      // allOf, then anyOf, then oneOf, at any depth.
      {R"({"oneOf": [{"const": 3}], "anyOf": [{"allOf": [{"enum": [2]}]}],
           "allOf": [{"const": null}]})",
       {"null (Value)", "2 (Value)", "3 (Value)"}},
      // A const that is an object, and the booleans of a record that has an enum, give nothing.
      {R"({"anyOf": [{"const": {"a": 1}}, {"type": "boolean", "enum": ["on"]}]})",
       {"on (Value) detail=boolean"}},
      // A recursive definition: its values once.
      {R"({"$ref": "#/definitions/r"})", {"x (Value)"}},
  };
  for (const auto& row : rows) {
    const std::string schema = std::string(R"({"definitions": {"r": {"anyOf": [
        {"$ref": "#/definitions/r"}, {"enum": ["x"]}]}}, "properties": {"v": )") +
                               row.value_schema + "}}";
    EXPECT_EQ(lines("v: ^", schema), row.expected) << row.value_schema;
  }
  // The branch budget holds: the 21st branch of a level is not read.
  std::string list;
  for (int i = 0; i < 21; ++i)
    list += (i ? "," : "") + std::string(R"({"const": "c)") + std::to_string(i) + "\"}";
  const auto got = lines("v: ^", R"({"properties": {"v": {"anyOf": [)" + list + "]}}}");
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.back(), "c19 (Value)");
}

// `count` branches of `keyword`, the last offering `last`, the others an unrelated property.
std::string branches(const char* keyword, int count, const std::string& last) {
  std::string out = std::string(R"({")") + keyword + R"(": [)";
  for (int i = 0; i < count; ++i)
    out += (i ? "," : "") +
           (i + 1 == count ? last : R"({"properties": {"p)" + std::to_string(i) + R"(": {}}})");
  return out + "]}";
}

TEST(Completion, BudgetsAndDepthLimits) {
  const std::string found = R"({"properties": {"a": {"enum": ["found"]}}})";
  // Path resolution tries 20 branches per level: the 20th may answer, the 21st is never asked.
  EXPECT_EQ(lines("a: ^", branches("anyOf", 20, found)), Lines{"found (Value)"});
  EXPECT_EQ(lines("a: ^", branches("anyOf", 21, found)), Lines{});
  // Property collection visits 20 branches per level, allOf, anyOf, oneOf together.
  const std::string twenty_one = branches("allOf", 21, R"({"properties": {"late": {}}})");
  const auto got = sorted_lines("x: 1\n^", twenty_one);
  EXPECT_EQ(got.size(), 20u);
  EXPECT_EQ(std::count(got.begin(), got.end(), "late (Field)"), 0);
  // 25 levels of nesting: the properties of depth 0 to 19.
  std::string nested = "{}";
  for (int depth = 24; depth >= 0; --depth)
    nested =
        R"({"properties": {"d)" + std::to_string(depth) + R"(": {}}, "allOf": [)" + nested + "]}";
  const auto levels = sorted_lines("x: 1\n^", nested);
  EXPECT_EQ(levels.size(), 20u);
  EXPECT_EQ(std::count(levels.begin(), levels.end(), "d19 (Field)"), 1);
  EXPECT_EQ(std::count(levels.begin(), levels.end(), "d20 (Field)"), 0);
  // A property named by the schema and again by a branch is offered twice.
  EXPECT_EQ(lines("x: 1\n^", R"({"properties": {"a": {}}, "anyOf": [{"properties": {"a": {}}}]})"),
            (Lines{"a (Field)", "a (Field)"}));
}

TEST(Completion, SharedRecordsDoNotMultiplyTheWork) {
  // Eight levels of twenty branches that all use the next level: a small schema whose unrolled
  // tree has 20^8 leaves. Every walk must still answer at once.
  std::string definitions;
  for (int level = 0; level < 8; ++level) {
    std::string list;
    for (int i = 0; i < 20; ++i)
      list += (i ? "," : "") + std::string(R"({"$ref": "#/definitions/d)") +
              std::to_string(level + 1) + "\"}";
    definitions += "\"d" + std::to_string(level) + R"(": {"anyOf": [)" + list + "]},";
  }
  const std::string schema = R"({"$ref": "#/definitions/d0", "definitions": {)" + definitions +
                             R"("d8": {"properties": {"leaf": {}}}}})";
  // Reachable: every leaf is a record of its own path, so the name repeats up to the cap.
  EXPECT_EQ(lines("other: 1\n^", schema), Lines(100, "leaf (Field)"));
  EXPECT_EQ(lines("leaf: 1\n^", schema), Lines{});        // the one property is present
  EXPECT_EQ(lines("leaf^: 1", schema), Lines{});          // typed, so excluded
  EXPECT_EQ(lines("other: 1\nnope: ^", schema), Lines{}); // a path no branch resolves
  // A schema that is its own branch: a path it does not know ends after the branch depth, not
  // after one stack frame per visit.
  const std::string itself = R"({"allOf": [{"$ref": "#"}], "properties": {"a": {"enum": [1]}}})";
  EXPECT_EQ(lines("unknown: ^", itself), Lines{});
  EXPECT_EQ(lines("a: ^", itself), Lines{"1 (Value)"});
}

TEST(Completion, AnswersHoldAtMostOneHundredItems) {
  std::string properties;
  for (int i = 0; i < 150; ++i)
    properties += (i ? "," : "") + std::string("\"p") + std::to_string(i) + "\": {}";
  const std::string schema = R"({"required": ["p1", "p2"], "properties": {)" + properties + "}}";
  // A new key: 100 properties and the snippet.
  auto got = lines("x: 1\n^", schema);
  ASSERT_EQ(got.size(), 101u);
  EXPECT_EQ(got.back().rfind("(all required)", 0), 0u);
  // A new item of a sequence of such mappings: the same 101.
  EXPECT_EQ(lines("- ^", R"({"items": )" + schema + "}").size(), 101u);
  // A merged answer is cut to 100.
  EXPECT_EQ(lines("x^: 1", schema).size(), 100u);
  // Values from the document: the first 100 in document order.
  std::string values;
  for (int i = 0; i < 150; ++i)
    values += "- v: " + std::to_string(i) + "\n";
  got = lines(values + "- v: ^\n");
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got.front(), "0 (Value)");
  EXPECT_EQ(got.back(), "99 (Value)");
  // Keys of a sequence's items: cut to 100.
  std::string items;
  for (int i = 0; i < 150; ++i)
    items += "- k" + std::to_string(i) + ": 1\n";
  EXPECT_EQ(lines(items + "- ^\n").size(), 100u);
}

// Many more keys than an answer shows: the first hundred distinct ones in document order, each
// once, the typed and present ones skipped; schema items take their places first, and a document
// key that a schema item already offers does not count.
TEST(Completion, TheFirstHundredOfManyDocumentKeys) {
  std::string items;
  for (int i = 0; i < 300; ++i)
    items += "- k" + std::to_string(i % 150) + ": 1\n  k" + std::to_string(i % 7) + ": 2\n";
  // k0..k6 come first (each item's second key repeats one of them), then k7, k8, ...
  auto got = lines(items + "- na^: 1\n");
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got.front(), "k0 (Field)");
  EXPECT_EQ(got[6], "k6 (Field)");
  EXPECT_EQ(got.back(), "k99 (Field)");
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 100u);
  // In an item that has k1: every key but k1.
  got = lines(items + "- k1: 1\n  ^\n");
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got[1], "k2 (Field)");
  EXPECT_EQ(got.back(), "k100 (Field)");
  // With a schema for the items: its two properties first (in the schema's order), then the
  // document's keys but k5.
  const std::string schema = R"({"items": {"properties": {"k5": {}, "zz": {}}}})";
  for (const char* at : {"- na^: 1\n", "- k1: 1\n  ^\n"}) {
    got = lines(items + at, schema);
    ASSERT_EQ(got.size(), 100u) << at;
    EXPECT_EQ(std::set<std::string>(got.begin(), got.begin() + 2),
              (std::set<std::string>{"k5 (Field)", "zz (Field)"}))
        << at;
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& line) { return line.rfind("k5 ", 0) == 0; }),
              1)
        << at;
    EXPECT_EQ(got[2], "k0 (Field)") << at;
  }
  // A mapping of many keys, on one of them: each other key is already there, so nothing.
  std::string keys;
  for (int i = 0; i < 1000; ++i)
    keys += "key" + std::to_string(i) + ": 1\n";
  EXPECT_EQ(lines(keys + "ke^y: 2\n"), Lines{});
}

TEST(Completion, MergeKeepsTheFirstLabelAndStopsAtOneHundred) {
  using completion::CompletionItemKind;
  using completion::make_item;
  completion::CompletionItems first;
  completion::CompletionItems second;
  for (int i = 0; i < 75; ++i) {
    first.push_back(make_item("f" + std::to_string(i), CompletionItemKind::Value));
    second.push_back(make_item("s" + std::to_string(i), CompletionItemKind::Field));
  }
  first.push_back(make_item("s0", CompletionItemKind::Value));
  second.push_back(make_item("s0", CompletionItemKind::Value));
  const auto merged = completion::completion_items::merge_completions(first, second);
  ASSERT_EQ(merged.size(), 100u);
  EXPECT_EQ(merged[0].label, "s0");
  EXPECT_EQ(merged[0].kind, CompletionItemKind::Field);
  EXPECT_EQ(merged[75].label, "f0");
  EXPECT_EQ(merged[99].label, "f24");
}

TEST(Completion, CharactersOutsideTheBasicPlaneBeforeTheCursor) {
  const auto schema = completion_test::compile(kDeployment);
  for (auto unit :
       {yaml_parser::ColumnUnit::Utf16CodeUnits, yaml_parser::ColumnUnit::ScalarValues}) {
    SCOPED_TRACE(static_cast<int>(unit));
    using completion_test::complete;
    using completion_test::render;
    EXPECT_EQ(render(complete("{note: \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\", kind: Dep^}",
                              schema.get(), unit)),
              (Lines{"Deployment (Value) detail=string", "StatefulSet (Value) detail=string"}));
    EXPECT_EQ(render(complete("\xF0\x9F\x98\x80: 1\nmetadata: {\xF0\x9F\x90\x8D: 1, na^}",
                              schema.get(), unit)),
              (Lines{"name (Field) detail=string", "\xF0\x9F\x90\x8D (Field)"}));
    EXPECT_EQ(render(complete("- \xF0\x9F\x98\x80\xF0\x9F\x98\x80^", nullptr, unit)), Lines{});
  }
}

} // namespace
