/*
 * Writes a compiled schema as compact text such as {title="a", min_items=1}, naming only the
 * fields that are set, in a fixed order. describe passes the fields to a Writer, whose methods
 * call describe again for nested schemas. A stack of the records being written, one per thread,
 * stops this recursion when a schema contains itself. Maps are sorted by key first, so their own
 * iteration order does not show in the text.
 */
#include "schema/testing/describe.hpp"

#include "json/dump.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace schema::testing {

namespace {

using schema::AdditionalProperties;
using schema::JsonSchema;
using schema::SchemaPtr;

// Collects "name=value" pairs for one record. An unset value writes nothing at all, so an unset
// flag stays distinct from one set to false, which gives "name=false".
class Writer {
public:
  // The string is put between quotes without escaping, so quotes inside it appear as they are.
  void text(const char* name, const std::optional<std::string>& v) {
    if (v)
      field(name) << '"' << *v << '"';
  }
  void flag(const char* name, const std::optional<bool>& v) {
    if (v)
      field(name) << (*v ? "true" : "false");
  }
  void count(const char* name, const std::optional<std::uint64_t>& v) {
    if (v)
      field(name) << *v;
  }
  void number(const char* name, const std::optional<double>& v) {
    if (!v)
      return;
    // "%g" keeps six significant digits: 5.0 is written as 5 and 1234567 as 1.23457e+06, so
    // numbers that differ only further on look the same. The longest such text fits well within 32
    // bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", *v);
    field(name) << buf;
  }
  void value(const char* name, const schema::JsonPtr& v) {
    if (v)
      field(name) << json::dump(*v);
  }
  void child(const char* name, const SchemaPtr& v) {
    if (v)
      field(name) << describe(*v);
  }
  void list(const char* name, const std::optional<schema::SchemaList>& v) {
    if (!v)
      return;
    // An empty list still writes "[]" and so differs from an absent one. The nested describe calls
    // use Writers of their own, so writing to `out` between them is not disturbed.
    auto& out = field(name) << '[';
    for (std::size_t i = 0; i < v->size(); ++i)
      out << (i ? ", " : "") << describe((*v)[i]);
    out << ']';
  }
  void map(const char* name, const std::optional<schema::SchemaMap>& v) {
    if (!v)
      return;
    const std::map<std::string, SchemaPtr> sorted(v->begin(), v->end());
    auto& out = field(name) << '{';
    bool first = true;
    for (const auto& [key, s] : sorted) {
      out << (first ? "" : ", ") << key << ':' << describe(s);
      first = false;
    }
    out << '}';
  }
  void additional(const char* name, const std::optional<AdditionalProperties>& v) {
    if (!v)
      return;
    // Only the other branch dereferences the schema, so it must not be null there.
    if (v->is_denied()) {
      field(name) << "false";
    } else {
      field(name) << describe(*v->schema());
    }
  }
  // Writes the separator and the name and returns the stream for the value. Callers test for a
  // value first, since a name written here cannot be taken back.
  std::ostream& field(const char* name) {
    out_ << (first_ ? "" : ", ") << name << '=';
    first_ = false;
    return out_;
  }
  std::string str() const { return '{' + out_.str() + '}'; }

private:
  std::ostringstream out_;
  bool first_ = true;
};

} // namespace

std::string describe(const SchemaPtr& schema) {
  return schema ? describe(*schema) : std::string("nothing");
}

std::string describe(const JsonSchema& s) {
  // A record met again inside itself (a schema that refers to itself) is written as "^n": the
  // record n levels up.
  thread_local std::vector<const JsonSchema*> open;
  // Searched from the innermost record outwards. If A holds B and B holds A, `open` is [A, B] when
  // A comes up again; A is at distance 1 from the end, which gives "^2". A record that directly
  // holds itself gives "^1".
  if (const auto it = std::find(open.rbegin(), open.rend(), &s); it != open.rend()) {
    return '^' + std::to_string(it - open.rbegin() + 1);
  }
  open.push_back(&s);
  // Pops on every way out, exceptions included. The return above comes before the push and so
  // needs no pop. As a record is closed once written, a second use of it beside the first is
  // written out in full, not as "^n".
  struct Close {
    ~Close() { open.pop_back(); }
  } close;
  Writer w;
  w.text("id", s.id);
  if (s.schema_type) {
    // A single type is written bare, as type=string, and several in brackets, as
    // type=[string,null], so a list of one name stays distinguishable.
    if (const auto* single = std::get_if<schema::SchemaType::Single>(&s.schema_type->value)) {
      w.field("type") << single->name;
    } else {
      const auto& names = std::get<schema::SchemaType::Multiple>(s.schema_type->value).names;
      auto& out = w.field("type") << '[';
      for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? "," : "") << names[i];
      out << ']';
    }
  }
  w.text("title", s.title);
  w.text("description", s.description);
  w.text("format", s.format);
  w.text("content_encoding", s.content_encoding);
  w.text("content_media_type", s.content_media_type);
  w.child("content_schema", s.content_schema);
  w.map("properties", s.properties);
  if (s.required) {
    auto& out = w.field("required") << '[';
    for (std::size_t i = 0; i < s.required->size(); ++i)
      out << (i ? "," : "") << (*s.required)[i];
    out << ']';
  }
  w.value("enum", s.enum_values);
  w.value("default", s.default_value);
  w.value("examples", s.examples);
  w.child("items", s.items);
  w.list("prefix_items", s.prefix_items);
  w.child("contains", s.contains);
  w.count("min_items", s.min_items);
  w.count("max_items", s.max_items);
  w.count("max_contains", s.max_contains);
  w.count("min_contains", s.min_contains);
  w.flag("unique_items", s.unique_items);
  w.additional("additional_properties", s.additional_properties);
  w.additional("additional_items", s.additional_items);
  w.count("min_properties", s.min_properties);
  w.count("max_properties", s.max_properties);
  // Unlike the maps, these pairs are written in their stored order, so a change of that order
  // shows in the text.
  if (s.pattern_properties) {
    auto& out = w.field("pattern_properties") << '[';
    for (std::size_t i = 0; i < s.pattern_properties->size(); ++i) {
      const auto& [pattern, sub] = (*s.pattern_properties)[i];
      out << (i ? ", " : "") << pattern << ':' << describe(sub);
    }
    out << ']';
  }
  w.child("property_names", s.property_names);
  w.list("all_of", s.all_of);
  w.list("any_of", s.any_of);
  w.list("one_of", s.one_of);
  w.child("not", s.not_schema);
  w.child("if", s.if_schema);
  w.child("then", s.then_schema);
  w.child("else", s.else_schema);
  w.text("ref", s.reference);
  w.text("anchor", s.anchor);
  w.text("dynamic_anchor", s.dynamic_anchor);
  w.text("pattern", s.pattern);
  w.number("minimum", s.minimum);
  w.number("maximum", s.maximum);
  w.count("min_length", s.min_length);
  w.count("max_length", s.max_length);
  w.number("exclusive_minimum", s.exclusive_minimum);
  w.number("exclusive_maximum", s.exclusive_maximum);
  w.flag("exclusive_minimum_flag", s.exclusive_minimum_flag);
  w.flag("exclusive_maximum_flag", s.exclusive_maximum_flag);
  w.number("multiple_of", s.multiple_of);
  w.value("const", s.const_value);
  if (s.dependent_required) {
    // Only the keys are sorted; the names under each key keep their order, as in {a:[c,b], d:[e]}.
    const std::map<std::string, std::vector<std::string>> sorted(s.dependent_required->begin(),
                                                                 s.dependent_required->end());
    auto& out = w.field("dependent_required") << '{';
    bool first = true;
    for (const auto& [key, names] : sorted) {
      out << (first ? "" : ", ") << key << ":[";
      for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? "," : "") << names[i];
      out << ']';
      first = false;
    }
    out << '}';
  }
  w.map("dependent_schemas", s.dependent_schemas);
  w.map("definitions", s.definitions);
  w.flag("deprecated", s.deprecated);
  w.additional("unevaluated_properties", s.unevaluated_properties);
  w.child("unevaluated_items", s.unevaluated_items);
  return w.str();
}

} // namespace schema::testing
