#include "lsp_types/diagnostic.hpp"

#include <nlohmann/json.hpp>

namespace lsp_types {

std::string_view Diagnostic::code_text() const {
  if (code)
    if (const auto* text = std::get_if<std::string>(&*code))
      return *text;
  return {};
}

void append_diagnostics(std::vector<Diagnostic>& to, std::vector<Diagnostic> more) {
  if (to.empty()) {
    to = std::move(more);
    return;
  }
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string code,
                           std::string message) {
  Diagnostic d;
  d.range = range;
  d.severity = severity;
  d.code = DiagnosticCode{std::in_place_index<1>, std::move(code)};
  d.source = diagnostic_source;
  d.message = std::move(message);
  return d;
}

nlohmann::json to_json(const Diagnostic& diagnostic) {
  nlohmann::json out = nlohmann::json::object();
  out["range"] = to_json(diagnostic.range);
  if (diagnostic.severity)
    out["severity"] = static_cast<int>(*diagnostic.severity);
  if (diagnostic.code) {
    if (const auto* text = std::get_if<std::string>(&*diagnostic.code))
      out["code"] = *text;
    else
      out["code"] = std::get<std::int64_t>(*diagnostic.code);
  }
  if (diagnostic.source)
    out["source"] = *diagnostic.source;
  out["message"] = diagnostic.message;
  if (diagnostic.tags) {
    nlohmann::json tags = nlohmann::json::array();
    for (auto tag : *diagnostic.tags)
      tags.push_back(static_cast<int>(tag));
    out["tags"] = std::move(tags);
  }
  return out;
}

nlohmann::json to_json(const std::vector<Diagnostic>& diagnostics) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& d : diagnostics)
    out.push_back(to_json(d));
  return out;
}

std::optional<Diagnostic> diagnostic_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return std::nullopt;
  Diagnostic d;
  auto range = value.find("range");
  auto message = value.find("message");
  if (range == value.end() || message == value.end() || !message->is_string())
    return std::nullopt;
  auto r = range_from_json(*range);
  if (!r)
    return std::nullopt;
  d.range = *r;
  d.message = message->get<std::string>();
  if (auto it = value.find("severity"); it != value.end() && !it->is_null()) {
    if (!it->is_number_integer())
      return std::nullopt;
    auto v = it->get<std::int64_t>();
    if (v < 1 || v > 4)
      return std::nullopt;
    d.severity = static_cast<DiagnosticSeverity>(v);
  }
  if (auto it = value.find("code"); it != value.end() && !it->is_null()) {
    if (it->is_string())
      d.code = DiagnosticCode{std::in_place_index<1>, it->get<std::string>()};
    else if (it->is_number_integer())
      d.code = DiagnosticCode{std::in_place_index<0>, it->get<std::int64_t>()};
    else
      return std::nullopt;
  }
  if (auto it = value.find("source"); it != value.end() && !it->is_null()) {
    if (!it->is_string())
      return std::nullopt;
    d.source = it->get<std::string>();
  }
  if (auto it = value.find("tags"); it != value.end() && !it->is_null()) {
    if (!it->is_array())
      return std::nullopt;
    std::vector<DiagnosticTag> tags;
    for (const auto& t : *it) {
      if (!t.is_number_integer())
        return std::nullopt;
      auto v = t.get<std::int64_t>();
      if (v == 1 || v == 2)
        tags.push_back(static_cast<DiagnosticTag>(v));
    }
    d.tags = std::move(tags);
  }
  return d;
}

} // namespace lsp_types
