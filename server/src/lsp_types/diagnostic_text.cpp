#include "lsp_types/diagnostic_text.hpp"

#include "lsp_types/json_writer.hpp"

namespace lsp_types {

std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  out.reserve(diagnostics.size() * 192 + 2);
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
  return out;
}

} // namespace lsp_types
