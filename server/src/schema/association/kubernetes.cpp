#include "schema/association/kubernetes.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <unicase.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace schema::association {
namespace {

// Appends the full lower case of one code point taken alone, so no context rule (the final sigma)
// applies; U+0130 gives two code points. libunistring holds the Unicode data.
void append_lower(std::string& out, char32_t cp) {
  const ucs4_t one = cp;
  ucs4_t buffer[4];
  std::size_t length = std::size(buffer);
  ucs4_t* lower = u32_tolower(&one, 1, nullptr, nullptr, buffer, &length);
  if (lower == nullptr) { // out of memory: keep the character as it is
    yaml_parser::utf8::append(out, cp);
    return;
  }
  for (std::size_t k = 0; k < length; ++k)
    yaml_parser::utf8::append(out, static_cast<char32_t>(lower[k]));
  if (lower != buffer)
    std::free(lower);
}

// `text` with every code point replaced by its full lower case, one code point at a time (no
// context rules such as the final sigma). Bytes that do not form UTF-8 are copied unchanged.
std::string to_lower_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += yaml_parser::ascii::to_lower(static_cast<char>(b));
      ++i;
      continue;
    }
    const auto [cp, length] = yaml_parser::utf8::decode_well_formed(text, i);
    if (length == 0) {
      out += text[i];
      ++i;
      continue;
    }
    append_lower(out, cp);
    i += length;
  }
  return out;
}

} // namespace

std::optional<std::pair<std::string, std::string>>
detect_kubernetes_resource(const std::vector<yaml_parser::Document>& documents) {
  if (documents.empty()) {
    return std::nullopt;
  }
  const auto* root = documents.front().root.get<yaml_parser::Node::Mapping>();
  if (root == nullptr) {
    return std::nullopt;
  }
  // Views into the tree until both are known; a later entry replaces an earlier one.
  std::optional<std::string_view> api_version;
  std::optional<std::string_view> kind;
  for (const auto& [key_node, value_node] : root->entries) {
    const auto* key = key_node.get<yaml_parser::Node::Scalar>();
    const auto* value = value_node.get<yaml_parser::Node::Scalar>();
    if (key == nullptr || value == nullptr) {
      continue;
    }
    const std::string_view name = key->value.view();
    if (name == "kind") {
      kind = value->value.view();
    } else if (name == "apiVersion") {
      api_version = value->value.view();
    }
  }
  if (!api_version || !kind) {
    return std::nullopt;
  }
  return std::pair<std::string, std::string>(std::string(*api_version), std::string(*kind));
}

std::string kubernetes_schema_url(std::string_view api_version, std::string_view kind,
                                  std::string_view version) {
  const std::string lower_kind = to_lower_unicode(kind);
  std::string url;
  url.reserve(kubernetes_schema_base.size() + version.size() + lower_kind.size() +
              api_version.size() + 32);
  url += kubernetes_schema_base;
  if (version == "master") {
    url += "master";
  } else {
    url += 'v';
    url += version;
  }
  url += "-standalone-strict/";
  url += lower_kind;
  url += '-';
  const std::size_t slash = api_version.find('/');
  if (slash == std::string_view::npos) {
    url += api_version;
  } else {
    url += api_version.substr(0, slash);
    url += '-';
    url += api_version.substr(slash + 1);
  }
  url += ".json";
  return url;
}

} // namespace schema::association
