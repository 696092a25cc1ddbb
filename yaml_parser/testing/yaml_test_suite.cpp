/*
 * Loads a tree of test cases from disk, taking a folder as a case when it holds an in.yaml. Inputs
 * are read into memory up front, while other files of a case are read on request through its
 * stored folder. A missing root gives an empty suite marked as not found instead of an exception.
 */
#include "yaml_test_suite.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace yaml_parser::testing {
namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

/// The sub-folders of `dir` (none when it cannot be listed); filesystem errors stay codes.
std::vector<fs::path> folders_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // Advances with increment(ec) because `++` could throw; an error ends the loop and keeps the
  // folders found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind))
      out.push_back(it->path());
  }
  return out;
}

} // namespace

std::optional<std::string> read_file(const fs::path& path) {
  // Binary mode prevents line-ending translation, so CR and LF bytes reach the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> SuiteCase::file(std::string_view name) const {
  return read_file(dir / name);
}

YamlTestSuite YamlTestSuite::read() {
  return read(fs::path(KAVEX_TESTDATA_DIR) / "yaml-test-suite");
}

YamlTestSuite YamlTestSuite::read(const fs::path& root) {
  YamlTestSuite suite;
  suite.root_ = root;
  std::error_code ec;
  suite.found_ = fs::is_directory(root, ec);
  if (!suite.found_)
    return suite;
  const auto add = [&suite](std::string id, const fs::path& dir) {
    auto input = read_file(dir / "in.yaml");
    if (!input) {
      // The file exists but could not be opened; its id is recorded so the case does not vanish
      // silently.
      suite.unreadable_.push_back(std::move(id));
      return;
    }
    suite.cases_.push_back({std::move(id), dir, std::move(*input), is_file(dir / "error")});
  };
  // A case's folder holds its in.yaml; a case with numbered sub-cases holds them one level down.
  for (const fs::path& dir : folders_in(root)) {
    const std::string name = dir.filename().string();
    if (is_file(dir / "in.yaml")) {
      add(name, dir);
      continue;
    }
    for (const fs::path& sub : folders_in(dir))
      if (is_file(sub / "in.yaml"))
        add(name + "/" + sub.filename().string(), sub);
  }
  // Directory iteration order is unspecified; sorting by id makes runs comparable.
  std::sort(suite.cases_.begin(), suite.cases_.end(),
            [](const SuiteCase& a, const SuiteCase& b) { return a.id < b.id; });
  std::sort(suite.unreadable_.begin(), suite.unreadable_.end());
  return suite;
}

std::string YamlTestSuite::missing_message() const {
  return "the YAML test suite is missing at " + root_.string() +
         " (set KAVEX_TESTDATA_DIR to the folder holding yaml-test-suite/)";
}

// The pointers refer into cases_, so they must not outlive this suite or a change to that vector.
std::vector<const SuiteCase*> YamlTestSuite::valid_cases() const {
  std::vector<const SuiteCase*> out;
  for (const SuiteCase& c : cases_)
    if (!c.expects_error)
      out.push_back(&c);
  return out;
}

} // namespace yaml_parser::testing
