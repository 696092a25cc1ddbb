#include "lsp_types/diagnostic.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

#include <nlohmann/json.hpp>

#include "large_memory/buffers.hpp"

namespace lsp_types {

FixedOrOwnedText FixedOrOwnedText::joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (auto part : parts)
    size += part.size();
  FixedOrOwnedText t;
  if (size == 0)
    return t;
  char* chars = new char[size];
  std::size_t at = 0;
  for (auto part : parts) {
    if (!part.empty())
      std::memcpy(chars + at, part.data(), part.size());
    at += part.size();
  }
  t.chars_ = chars;
  t.size_ = size | owned_bit;
  return t;
}

void FixedOrOwnedText::own(std::string_view text) {
  if (text.empty())
    return; // the empty fixed text
  char* chars = new char[text.size()];
  std::memcpy(chars, text.data(), text.size());
  chars_ = chars;
  size_ = text.size() | owned_bit;
}

std::ostream& operator<<(std::ostream& out, const FixedOrOwnedText& text) {
  return out << text.view();
}

std::string_view Diagnostic::code_text() const {
  if (code)
    if (const auto* text = std::get_if<std::string>(&*code))
      return *text;
  return {};
}

void reserve_diagnostics(std::vector<Diagnostic>& list, std::size_t count, std::size_t sure) {
  large_memory::reserve_room(list, count, sure);
}

void append_diagnostics(std::vector<Diagnostic>& to, std::vector<Diagnostic> more) {
  if (to.empty() && more.capacity() >= to.capacity()) {
    to = std::move(more);
    return;
  }
  if (to.size() + more.size() > to.capacity())
    reserve_diagnostics(to, std::max(to.size() + more.size(), 2 * to.size()));
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

namespace {

// The room of one large list, filled by the threads that lint (the pool's) and freed by the one
// that publishes (the protocol's).
large_memory::KeptRoom<Diagnostic>& kept_room() {
  static auto* room = new large_memory::KeptRoom<Diagnostic>; // lists may outlive statics
  return *room;
}

} // namespace

std::vector<Diagnostic> reuse_diagnostics_storage() { return kept_room().take(); }

std::shared_ptr<const std::vector<Diagnostic>> share_diagnostics(std::vector<Diagnostic> list) {
  auto owned = std::make_unique<std::vector<Diagnostic>>(std::move(list));
  return std::shared_ptr<const std::vector<Diagnostic>>(
      owned.release(), [](std::vector<Diagnostic>* shared) {
        std::unique_ptr<std::vector<Diagnostic>> freed(shared);
        kept_room().keep(*freed);
      });
}

Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string code,
                           FixedOrOwnedText message) {
  Diagnostic d;
  d.range = range;
  d.severity = severity;
  d.code = DiagnosticCode{std::in_place_index<1>, std::move(code)};
  d.source = FixedOrOwnedText::fixed(diagnostic_source);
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
    out["source"] = diagnostic.source->view();
  out["message"] = diagnostic.message.view();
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
