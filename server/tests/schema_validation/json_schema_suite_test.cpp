// The public JSON Schema test suite through the whole validation path: each instance is written
// as YAML flow text, loaded, and validated against the compiled schema with format checks on; an
// instance counts as valid when no diagnostic comes out. Where our rules knowingly differ from the
// suite, the disagreement must fit one of the categories below (first fit wins); any other
// disagreement fails with its file, group, test, schema and instance. Prints one line per
// category with its count per edition.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "schema/compile.hpp"
#include "schema_validation/validate.hpp"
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

/// `schema` with every false at a sub-schema position (the schema itself included) written as
/// {"not": {}}, which refuses everything in our rules too; `changed` is set when there was one.
/// Under additionalProperties, additionalItems and unevaluatedProperties false keeps its meaning,
/// so there only nested sub-schemas are rewritten.
json::Value false_as_not_empty(const json::Value& schema, bool& changed) {
  if (schema.is_boolean() && !schema.get<bool>()) {
    changed = true;
    return json::Value{{"not", json::Value::object()}};
  }
  if (!schema.is_object())
    return schema;
  static const std::array<std::string_view, 9> single = {
      "items", "contains", "propertyNames",    "not",          "if",
      "then",  "else",     "unevaluatedItems", "contentSchema"};
  static const std::array<std::string_view, 4> lists = {"allOf", "anyOf", "oneOf", "prefixItems"};
  static const std::array<std::string_view, 6> maps = {"properties",       "patternProperties",
                                                       "dependentSchemas", "$defs",
                                                       "definitions",      "dependencies"};
  static const std::array<std::string_view, 3> keeps_false = {
      "additionalProperties", "additionalItems", "unevaluatedProperties"};
  const auto among = [](const auto& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  json::Value out = json::Value::object();
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    const std::string& key = it.key();
    const json::Value& member = it.value();
    json::Value& target = out[key];
    if ((among(single, key) || among(lists, key)) && member.is_array()) {
      target = json::Value::array();
      for (const auto& item : member)
        target.push_back(false_as_not_empty(item, changed));
    } else if (among(single, key) || (among(keeps_false, key) && member.is_object())) {
      target = false_as_not_empty(member, changed);
    } else if (among(maps, key) && member.is_object()) {
      target = json::Value::object();
      for (auto m = member.begin(); m != member.end(); ++m)
        target[m.key()] = m->is_array() ? m.value() : false_as_not_empty(m.value(), changed);
    } else {
      target = member;
    }
  }
  return out;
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

/// True for an instance our scalar-only comparisons skip under the root schema's enum, const
/// or uniqueItems: a collection against enum or const, or an array holding collections under
/// uniqueItems.
bool collection_skipped_by_comparison(const json::Value& schema, const json::Value& data) {
  if (!schema.is_object() || !is_collection(data))
    return false;
  if (schema.contains("enum") || schema.contains("const"))
    return true;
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

/// False sub-schemas written as {"not": {}}.
bool agrees_with_false_refusing(const Disagreement& d) {
  bool changed = false;
  const json::Value schema_json = false_as_not_empty(*d.schema, changed);
  return agrees_once_rewritten(d, schema_json, *d.data, changed);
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
      // The instance text itself: "\u0000" (the JSON writer's escape for U+0000) is refused by
      // the YAML reader, which accepts escapes of non-printable characters only in their short
      // forms ("\0"), so the instance never reaches validation.
      {"nul-escape-refused-by-yaml",
       [](const Disagreement& d) {
         return we_say(d, "YAML text does not load") &&
                json::dump(*d.data).find("\\u0000") != std::string::npos;
       }},
      // A false sub-schema compiles to nothing and is dropped like any value that is not a
      // schema (a document that is false is no schema at all); false keeps a meaning only under
      // additionalProperties, additionalItems and unevaluatedProperties.
      // (Shown by writing each false as {"not": {}}: then we agree with the suite.)
      {"false-subschema-dropped", agrees_with_false_refusing},
      // Without a download, a reference that does not begin with "#" stays unresolved (and its
      // record accepts everything); an "$id" does not make an embedded schema addressable.
      {"other-document-ref-not-followed",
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
      // enum, const and uniqueItems compare scalars only: a mapping or a sequence is never
      // checked against enum or const, and collection items are left out of uniqueItems.
      {"collections-not-compared",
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
      // Patterns go to the regular-expression engine in its own syntax (after rewriting
      // "\u" escapes and named groups); what it refuses, such as "\p{Letter}", is reported as
      // not compiled and validates nothing.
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
    messages.push_back(d.message);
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

TEST(JsonSchemaSuite, EveryDisagreementHasAReason) {
  const fs::path root = fs::path(KAVEX_TESTDATA_DIR) / "json-schema-test-suite" / "tests";
  if (!fs::is_directory(root))
    GTEST_SKIP() << "JSON Schema test suite not found at " << root;

  const std::array<std::string, 5> drafts = {"draft4", "draft6", "draft7", "draft2019-09",
                                             "draft2020-12"};
  // counts[category][draft]; the uncategorised ones are listed in full.
  std::map<std::string, std::map<std::string, std::size_t>> counts;
  std::size_t instances = 0;
  std::size_t agreements = 0;
  for (const auto& draft : drafts) {
    for (const auto& file : suite_files(root / draft)) {
      const auto text = read_file(file.path);
      ASSERT_TRUE(text.has_value()) << file.path;
      auto parsed = json::parse(*text, 256);
      ASSERT_TRUE(parsed.has_value()) << file.path << ": " << parsed.error().message;
      for (const auto& group : *parsed) {
        const json::Value& schema_json = group.at("schema");
        const auto schema =
            schema::parse_schema_with_root(schema_json, schema_json, std::nullopt, nullptr, 0);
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
          if (d.messages.empty() == d.suite_valid) {
            ++agreements;
            continue;
          }
          const auto& table = categories();
          const auto it = std::find_if(table.begin(), table.end(),
                                       [&](const Category& c) { return c.fits(d); });
          if (it != table.end()) {
            ++counts[it->name][draft];
            continue;
          }
          ++counts["(no category)"][draft];
          ADD_FAILURE() << draft << "/" << d.file << " | " << d.group << " | " << d.test
                        << "\n  suite: " << (d.suite_valid ? "valid" : "invalid") << ", we give: "
                        << (d.messages.empty() ? std::string("valid") : d.messages.front())
                        << "\n  schema: " << json::dump(*d.schema)
                        << "\n  data: " << json::dump(*d.data);
        }
      }
    }
  }
  std::cout << "JSON Schema suite: " << instances << " instances, " << agreements
            << " agree with the suite\n";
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
