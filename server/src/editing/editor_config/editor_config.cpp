#include "editing/editor_config/editor_config.hpp"

#include "editing/editor_config/reader.hpp"
#include "url/url.hpp"
#include "yaml_parser/ascii.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

namespace editing::editor_config {
namespace {

struct Cache {
  std::mutex lock;
  // Keyed by the file's path, not only its directory: sections match file names, so two files
  // of one directory may get different values.
  std::unordered_map<std::string, EditorConfigSettings> by_file;
};

// Created on first use, so a lookup or an invalidation before any other is safe; never destroyed
// (a handler may still run while the process exits).
Cache& cache() {
  static Cache* instance = new Cache();
  return *instance;
}

using yaml_parser::ascii::equals_ignoring_case;

std::optional<std::uint64_t> parse_max_line_length(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Stop before the number can overflow: anything above the limit is refused anyway.
    if (value > max_line_length_limit) {
      return std::nullopt;
    }
  }
  return value;
}

std::optional<LineEnding> parse_end_of_line(std::string_view text) {
  if (equals_ignoring_case(text, "lf")) {
    return LineEnding::Lf;
  }
  if (equals_ignoring_case(text, "crlf")) {
    return LineEnding::CrLf;
  }
  if (equals_ignoring_case(text, "cr")) {
    return LineEnding::Cr;
  }
  return std::nullopt;
}

std::optional<bool> parse_flag(std::string_view text) {
  if (equals_ignoring_case(text, "true")) {
    return true;
  }
  if (equals_ignoring_case(text, "false")) {
    return false;
  }
  return std::nullopt;
}

EditorConfigSettings read_settings(const std::string& file_path) {
  EditorConfigSettings settings;
  const auto properties = read_properties(file_path);
  if (!properties) {
    return settings;
  }
  for (const auto& [name, value] : *properties) {
    if (name == "max_line_length") {
      settings.max_line_length = parse_max_line_length(value);
    } else if (name == "end_of_line") {
      settings.end_of_line = parse_end_of_line(value);
    } else if (name == "insert_final_newline") {
      settings.insert_final_newline = parse_flag(value);
    }
  }
  return settings;
}

// The directory that holds `path`: trailing slashes are not a file name of their own, and the
// root has no parent.
std::optional<std::string_view> parent_directory(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") {
    return std::nullopt;
  }
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') {
    parent.remove_suffix(1);
  }
  return parent.empty() ? std::string_view("/") : parent;
}

} // namespace

EditorConfigSettings resolve(const url::Url& uri) {
  const auto path = url::to_file_path(uri);
  if (!path) {
    return {};
  }
  const auto directory_view = parent_directory(*path);
  if (!directory_view) {
    return {};
  }
  const std::string& key = *path;
  Cache& shared = cache();
  {
    const std::lock_guard guard(shared.lock);
    const auto found = shared.by_file.find(key);
    if (found != shared.by_file.end()) {
      return found->second;
    }
  }
  const EditorConfigSettings settings = read_settings(*path);
  {
    const std::lock_guard guard(shared.lock);
    // An entry another caller stored meanwhile stays: try_emplace leaves it untouched.
    shared.by_file.try_emplace(key, settings);
  }
  return settings;
}

EditorConfigSettings resolve(std::string_view uri) {
  const auto parsed = url::parse(uri);
  if (!parsed) {
    return {};
  }
  return resolve(*parsed);
}

void invalidate_all() {
  Cache& shared = cache();
  const std::lock_guard guard(shared.lock);
  shared.by_file.clear();
}

} // namespace editing::editor_config
