// Kubernetes resources: recognised by the "apiVersion" and "kind" of the first document's root
// mapping, and the URL of their schema in the public Kubernetes JSON schema repository.
#pragma once

#include "node/node.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schema::association {

/// Where the Kubernetes schemas live; ends in "/master/".
inline constexpr std::string_view kubernetes_schema_base =
    "https://raw.githubusercontent.com/yannh/kubernetes-json-schema/master/";

/// (apiVersion, kind) of the first document when its root is a mapping with scalar entries for
/// both (a later entry replaces an earlier one); nothing otherwise.
std::optional<std::pair<std::string, std::string>>
detect_kubernetes_resource(const std::vector<yaml_parser::Document>& documents);

/// The schema URL for a resource: the lower-cased kind, the API version split at its first "/",
/// and the directory of `version` ("master" or "v" + version).
std::string kubernetes_schema_url(std::string_view api_version, std::string_view kind,
                                  std::string_view version);

} // namespace schema::association
