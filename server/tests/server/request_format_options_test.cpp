// How a request's formatter options are filled: settings first, EditorConfig when allowed,
// defaults last; the document's own YAML version comment over the setting; the tab size made
// safe.
#include "server/request_format_options.hpp"

#include "editing/editor_config/editor_config.hpp"
#include "url/url.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace server {
namespace {

namespace fs = std::filesystem;
using editing::LineEnding;

/// A temporary folder with an `.editorconfig`; removed with everything in it.
class EditorConfigFolder {
public:
  explicit EditorConfigFolder(const std::string& content) {
    // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern has to
    // be a writable string, and it holds the real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "kavex-format-options-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the invalidation below. Binary mode keeps line ends as given.
    std::ofstream(path_ / ".editorconfig", std::ios::binary) << content;
    editing::editor_config::invalidate_all();
  }
  ~EditorConfigFolder() {
    // The error_code overload reports failure without throwing a filesystem error; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    editing::editor_config::invalidate_all();
  }
  // A copy would own the same path, and whichever was destroyed first would delete the folder
  // under the other.
  EditorConfigFolder(const EditorConfigFolder&) = delete;
  EditorConfigFolder& operator=(const EditorConfigFolder&) = delete;

  // The named file is never created: only its path matters, since the text comes from the
  // snapshot.
  std::string uri(const std::string& name) const {
    auto url = url::from_file_path((path_ / name).string());
    EXPECT_TRUE(url.has_value());
    return url.has_value() ? std::string(url->href()) : std::string();
  }

private:
  fs::path path_;
};

document_store::SharedSnapshot snapshot(std::string uri, std::string text = "a: 1\n") {
  return document_store::Snapshot::build(std::move(uri), 1, std::move(text));
}

// An untitled URI names no file on disk, so no folder can supply an EditorConfig. Width, line
// ending, version and final newline are pinned to literal values, while the other flags follow the
// defaults of YamlFormatOptions and may change there without breaking this test. The indent of 2
// is the tab size passed in.
TEST(FormatOptions, DefaultsWithoutSettingsOrEditorConfig) {
  const auto options = request_format_options(Settings{}, *snapshot("untitled:x"), 2);
  const editing::formatter::YamlFormatOptions defaults;
  EXPECT_EQ(options.print_width, 80U);
  EXPECT_EQ(options.indent_width, 2U);
  EXPECT_EQ(options.line_ending, LineEnding::Lf);
  EXPECT_EQ(options.single_quote, defaults.single_quote);
  EXPECT_EQ(options.preserve_quotes, defaults.preserve_quotes);
  EXPECT_EQ(options.bracket_spacing, defaults.bracket_spacing);
  EXPECT_EQ(options.yaml_version, YamlVersion::V1_2);
  EXPECT_EQ(options.enforce_block_style, defaults.enforce_block_style);
  EXPECT_EQ(options.remove_duplicate_keys, defaults.remove_duplicate_keys);
  EXPECT_EQ(options.indent_sequences, defaults.indent_sequences);
  EXPECT_TRUE(options.insert_final_newline);
}

// The indent comes from the request's tab size argument, here 4, and not from Settings.
TEST(FormatOptions, SettingsFillTheirFields) {
  Settings s;
  s.format_single_quote = true;
  s.format_preserve_quotes = true;
  s.format_bracket_spacing = false;
  s.format_enforce_block_style = true;
  s.format_remove_duplicate_keys = true;
  s.format_indent_sequences = false;
  s.yaml_version = "1.1";
  const auto options = request_format_options(s, *snapshot("untitled:x"), 4);
  EXPECT_EQ(options.indent_width, 4U);
  EXPECT_TRUE(options.single_quote);
  EXPECT_TRUE(options.preserve_quotes);
  EXPECT_FALSE(options.bracket_spacing);
  EXPECT_TRUE(options.enforce_block_style);
  EXPECT_TRUE(options.remove_duplicate_keys);
  EXPECT_FALSE(options.indent_sequences);
  EXPECT_EQ(options.yaml_version, YamlVersion::V1_1);
}

// Both directions are needed. The first case shows 1.2 in the comment beating a 1.1 setting; the
// second shows 1.1 taking effect where default settings alone would give 1.2.
TEST(FormatOptions, VersionCommentOverridesTheSetting) {
  Settings s;
  s.yaml_version = "1.1";
  const auto doc = snapshot("untitled:x", "# yaml-language-server: $yamlVersion=1.2\na: 1\n");
  EXPECT_EQ(request_format_options(s, *doc, 2).yaml_version, YamlVersion::V1_2);
  const auto doc11 = snapshot("untitled:y", "# yaml-language-server: $yamlVersion=1.1\na: 1\n");
  EXPECT_EQ(request_format_options(Settings{}, *doc11, 2).yaml_version, YamlVersion::V1_1);
}

// 16 and 17 sit on either side of the cap: the first is kept, the second lowered to 16. The last
// value is above the signed 32-bit maximum, so a conversion to int before capping could turn it
// negative.
TEST(FormatOptions, TabSizeZeroIsTwoAndLargeOnesAreCapped) {
  const auto doc = snapshot("untitled:x");
  EXPECT_EQ(request_format_options(Settings{}, *doc, 0).indent_width, 2U);
  EXPECT_EQ(request_format_options(Settings{}, *doc, 16).indent_width, 16U);
  EXPECT_EQ(request_format_options(Settings{}, *doc, 17).indent_width, 16U);
  EXPECT_EQ(request_format_options(Settings{}, *doc, 4'000'000'000ULL).indent_width, 16U);
}

TEST(FormatOptions, PrintWidthFromSettingThenEditorConfigThenDefault) {
  // The folder must outlive the requests below, because its destructor deletes the file. By the
  // EditorConfig rules, root = true ends the upward search here, so a file in a parent folder
  // cannot affect the result.
  const EditorConfigFolder folder("root = true\n[*]\nmax_line_length = 60\nend_of_line = crlf\n"
                                  "insert_final_newline = false\n");
  const auto doc = snapshot(folder.uri("a.yaml"));
  Settings s;
  // With 100 in the settings and 60 in the file, the setting wins.
  s.format_print_width = 100;
  EXPECT_EQ(request_format_options(s, *doc, 2).print_width, 100U);
  const auto from_file = request_format_options(Settings{}, *doc, 2);
  EXPECT_EQ(from_file.print_width, 60U);
  EXPECT_EQ(from_file.line_ending, LineEnding::CrLf);
  EXPECT_FALSE(from_file.insert_final_newline);

  // Same document and same file, with only the switch turned off: all three values fall back to
  // those seen without any EditorConfig, so the switch covers the line ending and final newline as
  // well as the width.
  Settings off;
  off.format_respect_editorconfig = false;
  const auto ignored = request_format_options(off, *doc, 2);
  EXPECT_EQ(ignored.print_width, 80U);
  EXPECT_EQ(ignored.line_ending, LineEnding::Lf);
  EXPECT_TRUE(ignored.insert_final_newline);
}

} // namespace
} // namespace server
