#include "lsp_types/diagnostic_text.hpp"

#include "lsp_types/json_writer.hpp"

namespace lsp_types {

std::size_t diagnostics_json_size_hint(const std::vector<Diagnostic>& diagnostics) {
  // The members' names, punctuation and numbers take at most this much per diagnostic; the
  // texts are counted as written, which only an escape makes longer.
  constexpr std::size_t fixed = 192;
  std::size_t size = 2;
  for (const auto& d : diagnostics) {
    size += fixed + d.message.size();
    if (d.source)
      size += d.source->size();
    if (d.code)
      size += d.code_text().size();
    if (d.tags)
      size += 2 * d.tags->size();
  }
  return size;
}

std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  out.reserve(diagnostics_json_size_hint(diagnostics));
  append_diagnostics_json(out, diagnostics);
  return out;
}

void append_diagnostics_json(std::string& out, const std::vector<Diagnostic>& diagnostics) {
  out += '[';
  bool first = true;
  // Members in the byte order of their names, as the JSON layer writes objects.
  for (const auto& d : diagnostics) {
    if (!first)
      out += ',';
    first = false;
    out += '{';
    if (d.code) {
      out += "\"code\":";
      if (const auto* text = std::get_if<std::string>(&*d.code))
        append_json_string(out, *text);
      else
        append_signed(out, std::get<std::int64_t>(*d.code));
      out += ',';
    }
    out += "\"message\":";
    append_json_string(out, d.message);
    out += ",\"range\":";
    append_range(out, d.range);
    if (d.severity) {
      out += ",\"severity\":";
      append_number(out, static_cast<std::uint64_t>(*d.severity));
    }
    if (d.source) {
      out += ",\"source\":";
      append_json_string(out, *d.source);
    }
    if (d.tags) {
      out += ",\"tags\":[";
      for (std::size_t i = 0; i < d.tags->size(); ++i) {
        if (i > 0)
          out += ',';
        append_number(out, static_cast<std::uint64_t>((*d.tags)[i]));
      }
      out += ']';
    }
    out += '}';
  }
  out += ']';
}

} // namespace lsp_types
