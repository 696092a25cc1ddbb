// The LSP Diagnostic and the one way the server builds its own: a string code, the source
// "kavex-yaml", a plain-text message, and no description, related information or data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lsp_types/basic.hpp"

namespace lsp_types {

enum class DiagnosticSeverity : std::uint8_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };

enum class DiagnosticTag : std::uint8_t { Unnecessary = 1, Deprecated = 2 };

/// A diagnostic code as the protocol allows it: a number or a string. The server's own are
/// always strings; numbers only arrive from the editor (code-action requests echo diagnostics).
using DiagnosticCode = std::variant<std::int64_t, std::string>;

inline constexpr const char* diagnostic_source = "kavex-yaml";

struct Diagnostic {
  Range range;
  std::optional<DiagnosticSeverity> severity;
  std::optional<DiagnosticCode> code;
  std::optional<std::string> source;
  std::string message;
  std::optional<std::vector<DiagnosticTag>> tags;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;

  /// The code when it is a string, else the empty text (what suppression compares against).
  std::string_view code_text() const;
};

/// A diagnostic of the server's own: severity, string code, source "kavex-yaml", message.
Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string code,
                           std::string message);

/// Moves `more` to the end of `to` (taking the whole list when `to` is empty): how the steps of a
/// run join their lists without copying a diagnostic.
void append_diagnostics(std::vector<Diagnostic>& to, std::vector<Diagnostic> more);

/// Members in the protocol's order; absent optionals are left out.
nlohmann::json to_json(const Diagnostic& diagnostic);
nlohmann::json to_json(const std::vector<Diagnostic>& diagnostics);

/// Reads a diagnostic the editor sent back. Absent when "range" or "message" is missing or a
/// member has the wrong type; unknown members are ignored.
std::optional<Diagnostic> diagnostic_from_json(const nlohmann::json& value);

} // namespace lsp_types
