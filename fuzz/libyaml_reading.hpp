// What libyaml reads from a text, as a list of events compared the way a libyaml-based tool
// would see the data: structure, anchors, aliases, written tags and scalar values, each scalar
// with the kind a YAML 1.1 resolver gives it (written plain it may be no string; quoted it is
// one). Collection styles and presentation do not count. For the format fuzz target only: the
// formatter's output must read under libyaml as its input did, wherever libyaml read the input.
#pragma once

#include "independent_check.hpp"

#include <yaml.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libyaml_reading {

struct Event {
  yaml_event_type_t type = YAML_NO_EVENT;
  std::string anchor; ///< anchor of a node, name of an alias
  std::string tag;    ///< written tag, resolved by libyaml through its handles
  std::string value;  ///< scalar value
  bool string = true; ///< a scalar a YAML 1.1 resolver takes for a string

  bool operator==(const Event&) const = default;
};

/// The events of `text`, or none when libyaml refuses it.
inline std::optional<std::vector<Event>> read(std::string_view text) {
  yaml_parser_t parser;
  if (yaml_parser_initialize(&parser) == 0)
    return std::nullopt;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::vector<Event> events;
  bool ok = true;
  for (bool done = false; !done;) {
    yaml_event_t e;
    if (yaml_parser_parse(&parser, &e) == 0) {
      ok = false;
      break;
    }
    Event out;
    out.type = e.type;
    const auto str = [](const yaml_char_t* s) {
      return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s));
    };
    switch (e.type) {
    case YAML_STREAM_END_EVENT:
      done = true;
      break;
    case YAML_ALIAS_EVENT:
      out.anchor = str(e.data.alias.anchor);
      break;
    case YAML_SCALAR_EVENT: {
      out.anchor = str(e.data.scalar.anchor);
      out.tag = str(e.data.scalar.tag);
      out.value.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
      // libyaml marks a scalar tagged "!" as plain-implicit whatever its style, and its
      // readers resolve it as if it were plain ("! ''" is null to them).
      const bool non_specific = out.tag == "!";
      if (non_specific)
        out.tag.clear();
      const bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE || non_specific;
      out.string = !(plain && out.tag.empty() &&
                     editing::formatter::independent::yaml11_not_string(out.value));
      break;
    }
    case YAML_SEQUENCE_START_EVENT:
      out.anchor = str(e.data.sequence_start.anchor);
      out.tag = str(e.data.sequence_start.tag);
      // The core sequence tag says what the collection is anyway.
      if (out.tag == "tag:yaml.org,2002:seq" || out.tag == "!")
        out.tag.clear();
      break;
    case YAML_MAPPING_START_EVENT:
      out.anchor = str(e.data.mapping_start.anchor);
      out.tag = str(e.data.mapping_start.tag);
      if (out.tag == "tag:yaml.org,2002:map" || out.tag == "!")
        out.tag.clear();
      break;
    default:
      break;
    }
    yaml_event_delete(&e);
    if (out.type != YAML_STREAM_START_EVENT && out.type != YAML_STREAM_END_EVENT)
      events.push_back(std::move(out));
  }
  yaml_parser_delete(&parser);
  if (!ok)
    return std::nullopt;
  return events;
}

/// Empty when libyaml reads `candidate` as it read `original` (or could not read the original);
/// otherwise where they part.
inline std::string compare(const std::optional<std::vector<Event>>& original,
                           std::string_view candidate) {
  if (!original)
    return "";
  const auto after = read(candidate);
  if (!after)
    return "libyaml read the input but refuses the output";
  const std::size_t n = std::min(original->size(), after->size());
  for (std::size_t i = 0; i < n; ++i) {
    const Event& a = (*original)[i];
    const Event& b = (*after)[i];
    if (a == b)
      continue;
    return "libyaml reads event " + std::to_string(i + 1) + " otherwise: type " +
           std::to_string(a.type) + " became " + std::to_string(b.type) + ", value " +
           editing::formatter::independent::escaped(a.value.substr(0, 60)) + " became " +
           editing::formatter::independent::escaped(b.value.substr(0, 60)) + ", tag \"" + a.tag +
           "\" became \"" + b.tag + "\", anchor \"" + a.anchor + "\" became \"" + b.anchor +
           "\", string " + std::to_string(a.string) + " became " + std::to_string(b.string);
  }
  if (original->size() != after->size())
    return "libyaml reads " + std::to_string(original->size()) + " events as " +
           std::to_string(after->size());
  return "";
}

} // namespace libyaml_reading
