#include "lsp_types/diagnostic.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <ostream>

#include <nlohmann/json.hpp>

#include "lsp/large_buffer.hpp"

namespace lsp_types {

namespace {

// Lists from this size on are mapped on their own by the allocator (the process's threshold is
// 4 MiB; a smaller list in the heap reuses pages the process already has).
constexpr std::size_t large_list_bytes = lsp::mapped_block_bytes;

} // namespace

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
  if (count <= list.capacity()) {
    // A large room filled afresh (the first list of a large text) or again (a kept one): the
    // whole huge pages that `count` diagnostics fill are huge pages. A kept room's pages are in
    // up to where its last list ended, and the advice changes nothing there.
    if (list.capacity() * sizeof(Diagnostic) >= large_list_bytes)
      lsp::advise_huge_block(list.data(), count * sizeof(Diagnostic),
                             list.capacity() * sizeof(Diagnostic));
  } else if (count * sizeof(Diagnostic) < large_list_bytes) {
    list.reserve(count);
  } else {
    // The advice comes before the diagnostics move in: a page the move touches first is a small
    // page, and the whole copied part of a grown list was. As for a large buffer, only the huge
    // pages that the room asked for fills: the rounding's last one would be mostly empty.
    std::vector<Diagnostic> grown;
    grown.reserve(lsp::huge_page_block_bytes(count * sizeof(Diagnostic)) / sizeof(Diagnostic));
    lsp::advise_huge_block(grown.data(), count * sizeof(Diagnostic),
                           grown.capacity() * sizeof(Diagnostic));
    grown.insert(grown.end(), std::make_move_iterator(list.begin()),
                 std::make_move_iterator(list.end()));
    list.swap(grown);
  }
  // The pages of the diagnostics sure to come are brought in at once: in a fresh room, the part
  // that is no whole huge page (all of it, for a list under 2 MiB) was hundreds of small faults,
  // which made the first run over a large text slower than the next. Where they are in (a kept
  // room), this costs a walk of the page table. Only those sure to come: a count that may not
  // all be written (an alias makes a diagnostic only when unresolved) would otherwise hold pages
  // that nothing fills until the room is freed.
  sure = std::min(sure, count);
  if (sure > list.size() && list.capacity() * sizeof(Diagnostic) >= large_list_bytes)
    lsp::prefault_pages_within(list.data() + list.size(), list.data() + sure);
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

// The kept storage of one large list, shared by the threads that fill lists (the pool's) and the
// one that frees them (the protocol's).
std::mutex spare_mutex;
std::vector<Diagnostic> spare_list;

// Keeps the storage of `list` when it is large and has more room than the one kept. The list is
// kept whole and its diagnostics are destroyed by the run that takes the room again, on the
// pool: a long list takes milliseconds to destroy, and the thread that lets it go is the
// protocol's, when a newer run's list replaces it.
void keep_storage(std::vector<Diagnostic>& list) {
  if (list.capacity() * sizeof(Diagnostic) < large_list_bytes)
    return;
  std::lock_guard lock(spare_mutex);
  if (list.capacity() > spare_list.capacity())
    spare_list.swap(list);
}

} // namespace

std::vector<Diagnostic> reuse_diagnostics_storage() {
  std::vector<Diagnostic> list;
  {
    std::lock_guard lock(spare_mutex);
    list.swap(spare_list);
  }
  list.clear(); // outside the lock
  return list;
}

std::shared_ptr<const std::vector<Diagnostic>> share_diagnostics(std::vector<Diagnostic> list) {
  auto owned = std::make_unique<std::vector<Diagnostic>>(std::move(list));
  return std::shared_ptr<const std::vector<Diagnostic>>(
      owned.release(), [](std::vector<Diagnostic>* shared) {
        std::unique_ptr<std::vector<Diagnostic>> freed(shared);
        keep_storage(*freed);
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
