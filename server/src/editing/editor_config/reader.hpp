// The one wrapper over libeditorconfig: the properties that the `.editorconfig` files above a
// file give it. Reads files; keeps no state. Only this file includes the library's headers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace editing::editor_config {

/// One property as the library reports it: name lower-cased by the library, value as written
/// (the library lower-cases the values of some well-known keys only).
using Property = std::pair<std::string, std::string>;

/// The properties that apply to the file at `absolute_path` (which need not exist): every
/// `.editorconfig` from the file's directory up to the root, or up to a file with "root = true",
/// matched against the file's name, the closest file winning. `std::nullopt` when the path is not
/// absolute or holds a NUL byte, when a file found on the way is malformed, or when the library
/// fails otherwise. Blocking file reads; O(files read).
std::optional<std::vector<Property>> read_properties(const std::string& absolute_path);

} // namespace editing::editor_config
