#include "editing/editor_config/reader.hpp"

#include <editorconfig/editorconfig.h>

#include <memory>

namespace editing::editor_config {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { editorconfig_handle_destroy(handle); }
};

} // namespace

std::optional<std::vector<Property>> read_properties(const std::string& absolute_path) {
  // The library takes a C string: a path with a NUL inside would silently name another file.
  if (absolute_path.empty() || absolute_path.front() != '/' ||
      absolute_path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const std::unique_ptr<void, HandleDeleter> handle(editorconfig_handle_init());
  if (!handle) {
    return std::nullopt;
  }
  // 0 is success; a positive value is the line of a malformed file, a negative one another error.
  if (editorconfig_parse(absolute_path.c_str(), handle.get()) != 0) {
    return std::nullopt;
  }
  const int count = editorconfig_handle_get_name_value_count(handle.get());
  std::vector<Property> properties;
  properties.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    editorconfig_handle_get_name_value(handle.get(), i, &name, &value);
    if (name != nullptr && value != nullptr) {
      properties.emplace_back(name, value);
    }
  }
  return properties;
}

} // namespace editing::editor_config
