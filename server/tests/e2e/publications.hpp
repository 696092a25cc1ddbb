// Waiting for the publication a test is about. A run whose schema must first be downloaded
// publishes twice: its syntax and lint diagnostics at once, then again with the schema's once
// the download ends. These helpers pass over the earlier publications of the URI.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lsp_test_client.hpp"

namespace e2e {

/// The first publishDiagnostics params for `uri` that satisfy `match`; the URI's publications
/// before it are taken and dropped. The last one seen when none matches (each wait ends after
/// the client's usual time-out), none when nothing was published.
inline std::optional<json> diagnostics_where(TestClient& client, const std::string& uri,
                                             const std::function<bool(const json&)>& match) {
  std::optional<json> last;
  for (;;) {
    auto params = client.diagnostics(uri);
    if (!params)
      return last;
    if (match(*params))
      return params;
    last = std::move(params);
  }
}

/// The codes of a publication's diagnostics, in order.
inline std::vector<std::string> codes_of(const std::optional<json>& params) {
  std::vector<std::string> out;
  if (!params)
    return {"<no publishDiagnostics>"};
  for (const auto& d : (*params)["diagnostics"])
    out.push_back(d.value("code", ""));
  return out;
}

/// Whether a publication holds a diagnostic with `code`.
inline std::function<bool(const json&)> has_code(std::string code) {
  return [code = std::move(code)](const json& params) {
    const auto& list = params["diagnostics"];
    return std::any_of(list.begin(), list.end(),
                       [&](const json& d) { return d.value("code", "") == code; });
  };
}

/// The first publication for `uri` whose codes are `expected`, or the last one seen.
inline std::vector<std::string> codes_until(TestClient& client, const std::string& uri,
                                            const std::vector<std::string>& expected) {
  return codes_of(diagnostics_where(
      client, uri, [&](const json& params) { return codes_of(params) == expected; }));
}

} // namespace e2e
