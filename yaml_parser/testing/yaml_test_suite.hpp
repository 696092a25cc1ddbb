// The public YAML test suite as test data: where its folder is, its cases (each folder that holds
// an `in.yaml`, with that input read) and any other file of a case on demand. It decides nothing
// about a case's expected outcome beyond "has an `error` file"; every test keeps its own checks.
// Test support only: never used by the server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yaml_parser::testing {

/// The whole file as bytes; std::nullopt when it cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& path);

/// One case of the suite: a folder holding an `in.yaml`.
struct SuiteCase {
  std::string id;             ///< the folder's name, "ID", or "ID/NN" for a numbered sub-case
  std::filesystem::path dir;  ///< the case's folder
  std::string input;          ///< the bytes of `in.yaml`
  bool expects_error = false; ///< the case has an `error` file: its input is no valid YAML

  /// Another file of the case (`test.event`, `in.json`, ...); std::nullopt when it is missing.
  std::optional<std::string> file(std::string_view name) const;
};

/// The suite's cases, read once. Cost: one directory walk two levels deep and one read per case.
class YamlTestSuite {
public:
  /// The suite in the test data folder this build was configured with.
  static YamlTestSuite read();
  /// The suite laid out under `root` (one folder per case, numbered sub-cases one level down).
  static YamlTestSuite read(const std::filesystem::path& root);

  /// Whether the folder exists; when it does not, `cases()` is empty and a test skips.
  bool found() const { return found_; }
  /// Why a test skips when `found()` is false: where the suite was looked for and how to name it.
  std::string missing_message() const;

  const std::filesystem::path& root() const { return root_; }
  /// Every case whose `in.yaml` could be read, ordered by id.
  const std::vector<SuiteCase>& cases() const { return cases_; }
  /// The cases without an `error` file, ordered by id; views into `cases()`.
  std::vector<const SuiteCase*> valid_cases() const;
  /// Ids of the cases whose `in.yaml` exists but could not be read (left out of `cases()`).
  const std::vector<std::string>& unreadable() const { return unreadable_; }

private:
  std::filesystem::path root_;
  bool found_ = false;
  std::vector<SuiteCase> cases_;
  std::vector<std::string> unreadable_;
};

} // namespace yaml_parser::testing
