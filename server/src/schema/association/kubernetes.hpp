// Kubernetes resources: recognised by the "apiVersion" and "kind" of the first document's root
// mapping, and the URL of their schema in the public Kubernetes JSON schema repository. Pure
// functions; nothing here downloads.
#pragma once

#include "yaml_parser/node.hpp"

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
/// both keys (exactly "apiVersion" and "kind"; a later entry replaces an earlier one; entries
/// whose key or value is not a scalar are passed over; quoting and tags play no part). Nothing
/// when there is no document, the root is no non-empty mapping, or either key is missing.
/// Only the first document is looked at. O(entries of the root mapping).
std::optional<std::pair<std::string, std::string>>
detect_kubernetes_resource(const std::vector<yaml_parser::Document>& documents);

/// The schema URL for a resource: `kubernetes_schema_base`, the directory
/// "master-standalone-strict" when `version` is exactly "master" and else
/// "v{version}-standalone-strict" (as written, so "v1.29" gets a second "v"), "/", and the file
/// "{kind}-{group}-{version part}.json" when `api_version` holds a "/" (split at the first one)
/// or "{kind}-{api_version}.json" otherwise. The kind is lower-cased with the full Unicode
/// mapping of each code point (so "İ" becomes "i" + U+0307); bytes that are not UTF-8 are kept
/// as they are. Everything else is used as written, without escaping.
std::string kubernetes_schema_url(std::string_view api_version, std::string_view kind,
                                  std::string_view version);

} // namespace schema::association
