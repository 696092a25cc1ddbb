// The public JSON Schema test suite through the whole validation path: each instance is written
// as YAML flow text, loaded, and validated against the compiled schema with format checks on; an
// instance counts as valid when no diagnostic comes out. The suite's remote documents are served
// by the loopback server (their localhost base rewritten to a made-up host the URL policy
// allows), and a schema that refers to another document is loaded as the server loads one:
// downloaded, its references' documents downloaded, then compiled. Where our rules knowingly
// differ from the suite, the instance is pinned in json_schema_suite_pinned.tsv with the
// category that explains it (first fit below): a disagreement not pinned fails, and so does a
// pinned instance that now agrees (stale). Prints one line per category with its count per
// edition. KAVEX_SUITE_PINS_OUT=<path> writes the current disagreements in the pin format.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "http_test_server.hpp"
#include "schema/compile.hpp"
#include "schema/download.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/loader.hpp"
#include "json/dump.hpp"
#include "json/parse.hpp"

namespace {

namespace fs = std::filesystem;

/// One instance on which our answer differs from the suite's.
struct Disagreement {
  std::string draft;
  std::string file; ///< relative to the draft folder, e.g. "optional/format/date.json"
  std::string group;
  std::string test;
  const json::Value* schema = nullptr;
  const json::Value* data = nullptr;
  bool suite_valid = false;
  std::vector<std::string> messages; ///< ours, empty when we accept
};

struct Case {
  std::string_view file;
  std::string_view group;
  std::string_view test; ///< empty: every test of the group
};

bool listed(const Disagreement& d, const std::vector<Case>& cases) {
  return std::any_of(cases.begin(), cases.end(), [&](const Case& c) {
    return d.file == c.file && d.group == c.group && (c.test.empty() || d.test == c.test);
  });
}

// ---- helpers that look into a schema ---------------------------------------------------------

bool is_string_member(const json::Value& object, std::string_view key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string();
}

/// True when `value`, anywhere inside it, is an object holding the member `key` for which
/// `pred` holds (schema and non-schema places alike: a rough but sufficient look).
bool any_member(const json::Value& value, std::string_view key,
                const std::function<bool(const json::Value&)>& pred) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() == key && pred(it.value()))
        return true;
      if (any_member(it.value(), key, pred))
        return true;
    }
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (any_member(item, key, pred))
        return true;
  }
  return false;
}

bool has_member(const json::Value& value, std::string_view key) {
  return any_member(value, key, [](const json::Value&) { return true; });
}

/// The keywords that never constrain an instance, so a "$ref" beside them loses nothing.
bool is_inert_beside_ref(const std::string& key) {
  static const std::array<std::string_view, 13> inert = {
      "$ref",  "$schema",     "$id",     "id",       "$comment", "$defs",         "definitions",
      "title", "description", "default", "examples", "$anchor",  "$dynamicAnchor"};
  return std::find(inert.begin(), inert.end(), key) != inert.end();
}

/// `value` with every object that holds a string "$ref" beside constraining keywords rewritten
/// so that the reference moves into an "allOf" branch and the siblings stay; `changed` is set
/// when there was one.
json::Value ref_beside_siblings(const json::Value& value, bool& changed) {
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : value)
      out.push_back(ref_beside_siblings(item, changed));
    return out;
  }
  if (!value.is_object())
    return value;
  json::Value out = json::Value::object();
  for (auto it = value.begin(); it != value.end(); ++it)
    out[it.key()] = ref_beside_siblings(it.value(), changed);
  if (!is_string_member(value, "$ref"))
    return out;
  bool constrained = false;
  for (auto it = value.begin(); it != value.end(); ++it)
    constrained = constrained || !is_inert_beside_ref(it.key());
  if (!constrained)
    return out;
  changed = true;
  json::Value branch = {{"$ref", out["$ref"]}};
  out.erase("$ref");
  if (out.contains("allOf") && out["allOf"].is_array()) {
    out["allOf"].push_back(std::move(branch));
  } else {
    out["allOf"] = json::Value::array({std::move(branch)});
  }
  return out;
}

bool is_local_ref(const json::Value& v) {
  return v.is_string() && v.get_ref<const std::string&>().starts_with("#");
}

bool is_other_document_ref(const json::Value& v) { return v.is_string() && !is_local_ref(v); }

bool is_collection(const json::Value& value) { return value.is_object() || value.is_array(); }

/// True for an instance our scalar-only uniqueness skips: an array holding collections under
/// the root schema's uniqueItems.
bool collection_skipped_by_comparison(const json::Value& schema, const json::Value& data) {
  if (!schema.is_object() || !is_collection(data))
    return false;
  const auto unique = schema.find("uniqueItems");
  return unique != schema.end() && *unique == json::Value(true) && data.is_array() &&
         std::any_of(data.begin(), data.end(), is_collection);
}

/// `value` with every float that holds a whole number written as an integer; `changed` is set
/// when there was one. (nlohmann's own == takes 1 and 1.0 as equal, so it cannot tell.)
json::Value whole_floats_as_integers(const json::Value& value, bool& changed) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d > -9.2e18 && d < 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
      changed = true;
      return json::Value(static_cast<std::int64_t>(d));
    }
    return value;
  }
  if (value.is_object()) {
    json::Value out = json::Value::object();
    for (auto it = value.begin(); it != value.end(); ++it)
      out[it.key()] = whole_floats_as_integers(it.value(), changed);
    return out;
  }
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& item : value)
      out.push_back(whole_floats_as_integers(item, changed));
    return out;
  }
  return value;
}

std::vector<std::string> validate_instance(const schema::JsonSchema* schema,
                                           const json::Value& data);

/// True when our answer on the rewritten schema and instance is the suite's: the rewrite names
/// the rule the disagreement comes from. False when the rewrite changed nothing.
bool agrees_once_rewritten(const Disagreement& d, const json::Value& schema_json,
                           const json::Value& data, bool changed) {
  if (!changed)
    return false;
  const auto schema =
      schema::parse_schema_with_root(schema_json, schema_json, std::nullopt, nullptr, 0);
  return validate_instance(schema.get(), data).empty() == d.suite_valid;
}

/// Whole floats written as integers in both schema and instance.
bool agrees_without_whole_floats(const Disagreement& d) {
  bool changed = false;
  const json::Value schema_json = whole_floats_as_integers(*d.schema, changed);
  const json::Value data = whole_floats_as_integers(*d.data, changed);
  return agrees_once_rewritten(d, schema_json, data, changed);
}

/// Each "$ref" moved into an "allOf" branch beside its siblings.
bool agrees_with_ref_beside_siblings(const Disagreement& d) {
  bool changed = false;
  const json::Value schema_json = ref_beside_siblings(*d.schema, changed);
  return agrees_once_rewritten(d, schema_json, *d.data, changed);
}

bool we_say(const Disagreement& d, std::string_view fragment) {
  return std::any_of(d.messages.begin(), d.messages.end(),
                     [&](const std::string& m) { return m.find(fragment) != std::string::npos; });
}

/// A category of knowing disagreement: a name and the test that puts a disagreement in it.
struct Category {
  std::string name;
  std::function<bool(const Disagreement&)> fits;
};

const std::vector<Category>& categories() {
  static const std::vector<Category> table = {
      // A reference to another document resolves only to a document downloaded by its URL: an
      // "$id" does not make an embedded schema addressable, and the meta-schemas are not
      // served here, so such a reference stays unresolved (and its record accepts everything).
      {"embedded-id-not-addressable",
       [](const Disagreement& d) {
         return any_member(*d.schema, "$ref", is_other_document_ref) ||
                any_member(*d.schema, "$dynamicRef", is_other_document_ref);
       }},
      // A reference "#name" finds the object whose "$anchor" or "$dynamicAnchor" is name; an
      // "$id" or "id" of "#name" declares no anchor, so such a reference stays unresolved.
      {"id-fragment-is-no-anchor",
       [](const Disagreement& d) {
         return any_member(*d.schema, "$ref", [&](const json::Value& v) {
           if (!is_local_ref(v) || v.get_ref<const std::string&>().starts_with("#/"))
             return false;
           return any_member(*d.schema, "$id", [&](const json::Value& id) { return id == v; }) ||
                  any_member(*d.schema, "id", [&](const json::Value& id) { return id == v; });
         });
       }},
      // "$dynamicRef" is resolved like "$ref", with no dynamic scope; "$recursiveRef" and
      // "$recursiveAnchor" are not read at all.
      {"dynamic-ref-resolved-statically",
       [](const Disagreement& d) {
         return has_member(*d.schema, "$dynamicRef") || has_member(*d.schema, "$recursiveRef");
       }},
      // A reference is used exactly as written: a pointer is not percent-decoded, so
      // "#/$defs/a%25b" looks for a member literally named "a%25b" and stays unresolved.
      {"ref-not-percent-decoded",
       [](const Disagreement& d) {
         return any_member(*d.schema, "$ref", [](const json::Value& v) {
           return is_local_ref(v) && v.get_ref<const std::string&>().find('%') != std::string::npos;
         });
       }},
      // A "$ref" that resolves replaces its whole object, and one that does not leaves only the
      // reference: every keyword beside it is ignored.
      // (Shown by moving the reference into an allOf branch beside them.)
      {"ref-siblings-ignored", agrees_with_ref_beside_siblings},
      // An integer never equals a float (enum, const, uniqueItems) and a number written with a
      // fraction is a "number", never an "integer"; counts written as 2.0 are not counts, so
      // minLength, maxItems and the like are left out. (Shown by writing whole floats as
      // integers in schema and instance.)
      {"integer-and-float-kept-apart", agrees_without_whole_floats},
      // uniqueItems compares scalars only: collection items are left out of it.
      {"collections-not-compared-for-uniqueness",
       [](const Disagreement& d) {
         return !d.suite_valid && collection_skipped_by_comparison(*d.schema, *d.data);
       }},
      // format and the content keywords are asserted (as Warnings) in every edition whenever
      // format validation is on, not only collected as annotations.
      {"format-and-content-asserted",
       [](const Disagreement& d) {
         return d.suite_valid && (d.file == "format.json" || d.file == "content.json") &&
                std::all_of(d.messages.begin(), d.messages.end(), [](const std::string& m) {
                  return m.starts_with("String at ") || m.find("(content)") != std::string::npos;
                });
       }},
      // The string formats follow our own acceptance rules, simpler than the full RFCs in
      // places (hostname labels, e-mail local parts, URI characters, leap seconds, regex
      // dialect, ...); each instance of the current edition is pinned in format_suite_test.cpp.
      {"format-rules-simpler-than-rfcs",
       [](const Disagreement& d) {
         if (!d.file.starts_with("optional/format/") || !d.data->is_string())
           return false;
         for (auto it = d.schema->begin(); it != d.schema->end(); ++it)
           if (it.key() != "$schema" && it.key() != "format")
             return false;
         return true;
       }},
      // Patterns go to RE2, or where it refuses them to PCRE2, in their own syntax (after
      // rewriting "\u" escapes, Unicode property names and named groups); what both refuse,
      // such as a lookbehind of varying length, is reported as not compiled and validates
      // nothing. (No instance of the suite's files read here is left in this category.)
      {"pattern-refused-by-regex-engine",
       [](const Disagreement& d) {
         return we_say(d, "could not be compiled and was not validated");
       }},
      // A key named in properties is validated against its property schema only, never against
      // patternProperties.
      {"properties-shadow-pattern-properties",
       [](const Disagreement& d) {
         return listed(d, {{"properties.json",
                            "properties, patternProperties, additionalProperties interaction",
                            "patternProperty invalidates property"}});
       }},
      // unevaluatedProperties and unevaluatedItems look at the schema's structure, not at what
      // validated: properties and patterns of allOf, anyOf, oneOf, then and else count whether
      // they passed or not, leading items count only through prefixItems, items and allOf, and
      // additionalProperties, if, contains, not, dependentSchemas, references and nested
      // unevaluated keywords are not looked at.
      {"unevaluated-by-structure",
       [](const Disagreement& d) {
         return has_member(*d.schema, "unevaluatedProperties") ||
                has_member(*d.schema, "unevaluatedItems");
       }},
      // "$schema" is not read: no edition and no vocabulary changes which keywords apply.
      {"schema-keyword-not-read",
       [](const Disagreement& d) {
         return listed(d, {{"vocabulary.json",
                            "schema that uses custom metaschema with with no validation vocabulary",
                            "no validation: invalid number, but it still validates"}});
       }},
  };
  return table;
}

// ---- running the suite -----------------------------------------------------------------------

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Our answer for one instance: the messages of every diagnostic, or one "load failed" line.
std::vector<std::string> validate_instance(const schema::JsonSchema* schema,
                                           const json::Value& data) {
  std::vector<std::string> messages;
  const std::string yaml = json::dump(data);
  auto loaded = yaml_parser::loader::load(yaml);
  if (!loaded) {
    messages.push_back("YAML text does not load: " + yaml);
    return messages;
  }
  if (!schema)
    return messages;
  std::vector<lsp_types::Diagnostic> diagnostics;
  for (const auto& document : *loaded) {
    schema_validation::ValidationContext context{diagnostics, document.line_index(), true, true};
    schema_validation::validate_node(document.root, *schema, {}, context, 0);
  }
  for (const auto& d : diagnostics)
    messages.push_back(d.message.str());
  return messages;
}

struct DraftFile {
  std::string relative;
  fs::path path;
};

std::vector<DraftFile> suite_files(const fs::path& draft_dir) {
  std::vector<DraftFile> files;
  for (const auto* sub : {"", "optional/format"}) {
    const fs::path dir = draft_dir / sub;
    if (!fs::is_directory(dir))
      continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json")
        continue;
      const std::string name = entry.path().filename().string();
      files.push_back(
          {std::string(sub).empty() ? name : std::string(sub) + "/" + name, entry.path()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const DraftFile& a, const DraftFile& b) { return a.relative < b.relative; });
  return files;
}

// The suite's remote documents are written for "http://localhost:1234/", which the URL policy
// refuses; they are served under this host instead, and every schema is rewritten to match.
constexpr std::string_view kSuiteRemoteBase = "http://localhost:1234/";
constexpr std::string_view kServedBase = "http://suite-remotes.test/";

std::string rebased(std::string text) {
  for (std::size_t at = text.find(kSuiteRemoteBase); at != std::string::npos;
       at = text.find(kSuiteRemoteBase, at + kServedBase.size()))
    text.replace(at, kSuiteRemoteBase.size(), kServedBase);
  return text;
}

/// The loopback server with every file of the suite's remotes/ at its rebased URL.
void serve_remotes(http_test::HttpTestServer& server, const fs::path& remotes) {
  for (const auto& entry : fs::recursive_directory_iterator(remotes)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json")
      continue;
    const auto text = read_file(entry.path());
    ASSERT_TRUE(text.has_value()) << entry.path();
    const std::string relative = fs::relative(entry.path(), remotes).generic_string();
    server.set(std::string(kServedBase) + relative, http_test::json_answer(rebased(*text)));
  }
}

/// Whether `schema` holds a "$ref" or "$dynamicRef" that names another document.
bool refers_to_other_documents(const json::Value& schema) {
  return any_member(schema, "$ref", is_other_document_ref) ||
         any_member(schema, "$dynamicRef", is_other_document_ref);
}

/// One pinned disagreement: draft and file, group, test, and the category that explains it.
struct Pin {
  std::string where; ///< "draft/file"
  std::string group;
  std::string test;
  bool operator<(const Pin& other) const {
    return std::tie(where, group, test) < std::tie(other.where, other.group, other.test);
  }
};

/// The pinned list beside this file's source, named by the build: found from any working folder.
fs::path pins_path() { return fs::path(KAVEX_JSON_SCHEMA_SUITE_PINS); }

/// The pinned list: one "category<TAB>draft/file<TAB>group<TAB>test" line per instance.
std::map<Pin, std::string> read_pins() {
  std::map<Pin, std::string> pins;
  const auto text = read_file(pins_path());
  if (!text)
    return pins;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == '#')
      continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    fields.push_back(line.substr(start));
    EXPECT_EQ(fields.size(), 4u) << "malformed pin: " << line;
    if (fields.size() == 4)
      pins.emplace(Pin{fields[1], fields[2], fields[3]}, fields[0]);
  }
  return pins;
}

TEST(JsonSchemaSuite, EveryDisagreementIsPinned) {
  const fs::path suite = fs::path(KAVEX_TESTDATA_DIR) / "json-schema-test-suite";
  const fs::path root = suite / "tests";
  if (!fs::is_directory(root))
    GTEST_SKIP() << "JSON Schema test suite not found at " << root;

  http_test::HttpTestServer server;
  ASSERT_NE(server.port(), 0) << "the test server could not listen";
  serve_remotes(server, suite / "remotes");
  http::Agent agent = schema::build_agent(server.origin());
  agent.environment = nullptr;

  const std::map<Pin, std::string> pins = read_pins();
  std::set<Pin> seen_pins;
  std::ostringstream pins_out;
  const std::array<std::string, 5> drafts = {"draft4", "draft6", "draft7", "draft2019-09",
                                             "draft2020-12"};
  // counts[category][draft]; the uncategorised ones are listed in full.
  std::map<std::string, std::map<std::string, std::size_t>> counts;
  std::size_t instances = 0;
  std::size_t agreements = 0;
  std::size_t loaded_remotely = 0;
  for (const auto& draft : drafts) {
    for (const auto& file : suite_files(root / draft)) {
      const auto text = read_file(file.path);
      ASSERT_TRUE(text.has_value()) << file.path;
      auto parsed = json::parse(rebased(*text), 256);
      ASSERT_TRUE(parsed.has_value()) << file.path << ": " << parsed.error().message;
      std::size_t group_index = 0;
      for (const auto& group : *parsed) {
        const json::Value& schema_json = group.at("schema");
        schema::SchemaPtr schema;
        if (refers_to_other_documents(schema_json)) {
          // Loaded as the server loads a schema: the group's schema is a served document.
          const std::string url = std::string(kServedBase) + "groups/" + draft + "/" +
                                  file.relative + "/" + std::to_string(group_index) + ".json";
          server.set(url, http_test::json_answer(json::dump(schema_json)));
          schema::ParseContext context;
          schema::FetchResult fetched = schema::fetch_schema_raw_with(url, agent, &context);
          if (fetched)
            schema = fetched->schema;
          ++loaded_remotely;
        } else {
          schema =
              schema::parse_schema_with_root(schema_json, schema_json, std::nullopt, nullptr, 0);
        }
        ++group_index;
        for (const auto& test : group.at("tests")) {
          ++instances;
          Disagreement d;
          d.draft = draft;
          d.file = file.relative;
          d.group = group.at("description").get<std::string>();
          d.test = test.at("description").get<std::string>();
          d.schema = &schema_json;
          d.data = &test.at("data");
          d.suite_valid = test.at("valid").get<bool>();
          d.messages = validate_instance(schema.get(), *d.data);
          const Pin pin{draft + "/" + d.file, d.group, d.test};
          if (d.messages.empty() == d.suite_valid) {
            ++agreements;
            continue;
          }
          const auto& table = categories();
          const auto it = std::find_if(table.begin(), table.end(),
                                       [&](const Category& c) { return c.fits(d); });
          const std::string category = it != table.end() ? it->name : "(no category)";
          ++counts[category][draft];
          pins_out << category << '\t' << pin.where << '\t' << pin.group << '\t' << pin.test
                   << '\n';
          seen_pins.insert(pin);
          const auto pinned = pins.find(pin);
          if (pinned != pins.end() && pinned->second == category && category != "(no category)")
            continue;
          ADD_FAILURE() << (pinned == pins.end() ? "not pinned" : "pinned as " + pinned->second)
                        << ", category " << category << ": " << draft << "/" << d.file << " | "
                        << d.group << " | " << d.test
                        << "\n  suite: " << (d.suite_valid ? "valid" : "invalid") << ", we give: "
                        << (d.messages.empty() ? std::string("valid") : d.messages.front())
                        << "\n  schema: " << json::dump(*d.schema)
                        << "\n  data: " << json::dump(*d.data);
        }
      }
    }
  }
  for (const auto& [pin, category] : pins)
    if (seen_pins.count(pin) == 0)
      ADD_FAILURE() << "stale pin (" << category
                    << "), the instance agrees or is gone: " << pin.where << " | " << pin.group
                    << " | " << pin.test;
  if (const char* out = std::getenv("KAVEX_SUITE_PINS_OUT")) {
    std::ofstream file(out, std::ios::binary);
    file << "# category\tdraft/file\tgroup\ttest: the suite's instances where our answer differs\n"
         << pins_out.str();
  }
  std::cout << "JSON Schema suite: " << instances << " instances, " << agreements
            << " agree with the suite; " << loaded_remotely
            << " schemas loaded through the loopback server\n";
  std::vector<std::string> names;
  for (const auto& category : categories())
    names.push_back(category.name);
  names.push_back("(no category)");
  for (const auto& name : names) {
    const auto& per_draft = counts[name];
    std::size_t total = 0;
    std::ostringstream line;
    for (const auto& draft : drafts) {
      const auto found = per_draft.find(draft);
      const std::size_t n = found == per_draft.end() ? 0 : found->second;
      total += n;
      line << " " << draft << "=" << n;
    }
    std::cout << "  " << name << ": " << total << " (" << line.str().substr(1) << ")\n";
  }
}

} // namespace
