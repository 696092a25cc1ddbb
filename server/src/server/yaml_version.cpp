// Which YAML version a document is checked under: its own "$yamlVersion=" comment first, then
// the `yamlVersion` setting; YAML 1.2 unless exactly "1.1" is asked for.
#include "server/backend.hpp"

#include "schema/association/modeline.hpp"

namespace server {

YamlVersion Backend::get_yaml_version(std::string_view text) {
  if (auto comment = schema::association::extract_yaml_version(text))
    return *comment == "1.1" ? YamlVersion::V1_1 : YamlVersion::V1_2;
  auto setting = settings_.with([](Settings& s) { return s.yaml_version; });
  return setting && *setting && **setting == "1.1" ? YamlVersion::V1_1 : YamlVersion::V1_2;
}

} // namespace server
