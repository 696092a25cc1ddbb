// EditorConfig lookup against real `.editorconfig` files in temporary directories: which values
// are taken, which URIs are refused, and what the per-directory cache keeps until invalidation.
#include <gtest/gtest.h>

#include "editing/editor_config/editor_config.hpp"
#include "url/url.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// libeditorconfig 0.12 leaks about 500 bytes each time it meets a malformed `.editorconfig`
// (its property array is not freed on that error path). The server meets one at most once per
// directory between invalidations, so this is tolerated; leak checking skips the library's
// allocations and still covers ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libeditorconfig.so\n"; }

namespace {

namespace fs = std::filesystem;
using editing::LineEnding;
using editing::editor_config::EditorConfigSettings;
using editing::editor_config::invalidate_all;
using editing::editor_config::resolve;

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kavex-editorconfig-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }

  /// Writes `content` to `relative` (creating folders) and returns its full path.
  fs::path write(const std::string& relative, const std::string& content) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
  }

  /// The file: URL of `relative` inside this directory (the file need not exist).
  std::string uri(const std::string& relative) const {
    auto url = url::from_file_path((path_ / relative).string());
    EXPECT_TRUE(url.has_value());
    return url.has_value() ? std::string(url->href()) : std::string();
  }

private:
  fs::path path_;
};

EditorConfigSettings make(std::optional<std::uint64_t> width, std::optional<bool> final_newline,
                          std::optional<LineEnding> ending) {
  return EditorConfigSettings{width, final_newline, ending};
}

constexpr std::nullopt_t unset = std::nullopt;

TEST(EditorConfig, ReadsTheThreeKeys) {
  struct Case {
    const char* editorconfig;
    const char* file;
    EditorConfigSettings want;
  };
  const Case cases[] = {
      {"[*]\nmax_line_length = 10000\n", "a.yaml", make(10000, unset, unset)},
      {"[*]\nmax_line_length = 10001\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = off\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = abc\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = +120\n", "a.yaml", make(120, unset, unset)},
      {"[*]\nmax_line_length = 0080\n", "a.yaml", make(80, unset, unset)},
      {"[*]\nmax_line_length = 0\n", "a.yaml", make(0, unset, unset)},
      {"[*]\nmax_line_length = -1\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = ++1\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = 1.5\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length = 18446744073709551617\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nmax_line_length =\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nend_of_line = CRLF\n", "a.yaml", make(unset, unset, LineEnding::CrLf)},
      {"[*]\nend_of_line = lf\n", "a.yaml", make(unset, unset, LineEnding::Lf)},
      {"[*]\nend_of_line = Cr\n", "a.yaml", make(unset, unset, LineEnding::Cr)},
      {"[*]\nend_of_line = native\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\ninsert_final_newline = False\n", "a.yaml", make(unset, false, unset)},
      {"[*]\ninsert_final_newline = TRUE\n", "a.yaml", make(unset, true, unset)},
      {"[*]\ninsert_final_newline = yes\n", "a.yaml", make(unset, unset, unset)},
      {"[*]\nindent_size = 4\ntab_width = 8\ncharset = utf-8\n", "a.yaml",
       make(unset, unset, unset)},
      {"[*.yaml]\nmax_line_length = 90\nend_of_line = crlf\ninsert_final_newline = true\n"
       "[*.json]\nmax_line_length = 70\n",
       "a.yaml", make(90, true, LineEnding::CrLf)},
      {"[*.yml]\nmax_line_length = 100\n", "a.yaml", make(unset, unset, unset)},
      // Later sections override earlier ones within a file.
      {"[*]\nmax_line_length = 100\n[*.yaml]\nmax_line_length = 60\n", "a.yaml",
       make(60, unset, unset)},
      // Letter case of the key does not matter either.
      {"[*]\nMAX_LINE_LENGTH = 77\n", "a.yaml", make(77, unset, unset)},
      // A malformed file refuses every value, also those it did state.
      {"[*]\nmax_line_length = 100\nthis line is no property\n", "a.yaml",
       make(unset, unset, unset)},
  };
  invalidate_all();
  for (const Case& c : cases) {
    TempDir dir;
    dir.write(".editorconfig", std::string("root = true\n") + c.editorconfig);
    EXPECT_EQ(resolve(dir.uri(c.file)), c.want) << c.editorconfig;
  }
}

TEST(EditorConfig, CloserFilesWinAndFilesAboveStillApply) {
  invalidate_all();
  TempDir dir;
  dir.write(".editorconfig", "root = true\n[*]\nmax_line_length = 100\nend_of_line = cr\n");
  dir.write("sub/.editorconfig", "[*]\nmax_line_length = 120\ninsert_final_newline = false\n");
  EXPECT_EQ(resolve(dir.uri("sub/x.yaml")), make(120, false, LineEnding::Cr));
  EXPECT_EQ(resolve(dir.uri("y.yaml")), make(100, unset, LineEnding::Cr));
  // A "root = true" file stops the search: the values above it no longer apply.
  dir.write("stop/.editorconfig", "root = true\n[*]\ninsert_final_newline = true\n");
  EXPECT_EQ(resolve(dir.uri("stop/z.yaml")), make(unset, true, unset));
}

TEST(EditorConfig, UrisThatNameNoLocalFileGiveNothing) {
  invalidate_all();
  for (const char* uri : {"https://example.com/a.yaml", "file://server/share/a.yaml", "file:///",
                          "file:///a%2Fb/c.yaml", "untitled:Untitled-1", "not a url", ""}) {
    EXPECT_EQ(resolve(std::string_view(uri)), EditorConfigSettings{}) << uri;
  }
}

TEST(EditorConfig, PercentEncodedAndLocalhostUrisReachTheFile) {
  invalidate_all();
  TempDir dir;
  dir.write("with space/é/.editorconfig", "root = true\n[*]\nmax_line_length = 42\n");
  const std::string uri = dir.uri("with space/é/doc.yaml");
  EXPECT_NE(uri.find("with%20space/%C3%A9/"), std::string::npos) << uri;
  EXPECT_EQ(resolve(uri), make(42, unset, unset));
  invalidate_all();
  const std::string localhost = "file://localhost" + uri.substr(std::string("file://").size());
  EXPECT_EQ(resolve(localhost), make(42, unset, unset));
}

// The library turns directory names into glob patterns; glob characters in them must not hide
// the file.
TEST(EditorConfig, GlobCharactersInDirectoryNames) {
  invalidate_all();
  TempDir dir;
  dir.write("w{e,i}r[d*?\\x #%/.editorconfig", "root = true\n[*]\nend_of_line = cr\n");
  EXPECT_EQ(resolve(dir.uri("w{e,i}r[d*?\\x #%/a.yaml")), make(unset, unset, LineEnding::Cr));
}

TEST(EditorConfig, CacheServesLaterLookupsUntilInvalidated) {
  invalidate_all();
  TempDir dir;
  dir.write(".editorconfig", "root = true\n[*]\nmax_line_length = 100\n");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(100, unset, unset));

  // The change is not seen: the file's values come from the cache.
  dir.write(".editorconfig", "root = true\n[*]\nmax_line_length = 50\nend_of_line = crlf\n");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(100, unset, unset));

  invalidate_all();
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(50, unset, LineEnding::CrLf));

  // Removing the file is seen only after invalidation too.
  std::filesystem::remove(dir.path() / ".editorconfig");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(50, unset, LineEnding::CrLf));
  invalidate_all();
  EXPECT_EQ(resolve(dir.uri("a.yaml")), EditorConfigSettings{});
}

// Sections match file names, so two files of one directory can get different values: the
// cache must not hand the first file's values to the second.
TEST(EditorConfig, FilesOfOneDirectoryKeepTheirOwnSections) {
  invalidate_all();
  TempDir dir;
  dir.write(".editorconfig", "root = true\n[*.yml]\nmax_line_length = 100\n");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), EditorConfigSettings{});
  EXPECT_EQ(resolve(dir.uri("b.yml")), make(100, unset, unset));
  invalidate_all();
  EXPECT_EQ(resolve(dir.uri("b.yml")), make(100, unset, unset));
  EXPECT_EQ(resolve(dir.uri("a.yaml")), EditorConfigSettings{});
}

// Invalidating an empty cache, twice in a row, neither stops files from being read nor stops
// the cache from keeping what is read afterwards.
TEST(EditorConfig, InvalidatingAnEmptyCacheKeepsLookupsAndCachingWorking) {
  invalidate_all();
  invalidate_all();
  TempDir dir;
  dir.write(".editorconfig", "root = true\n[*]\nmax_line_length = 30\n");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(30, unset, unset));
  // Still cached: the changed file is not read again.
  dir.write(".editorconfig", "root = true\n[*]\ninsert_final_newline = true\n");
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(30, unset, unset));
  invalidate_all();
  invalidate_all();
  EXPECT_EQ(resolve(dir.uri("a.yaml")), make(unset, true, unset));
}

// Lookups and invalidations from many threads at once: every answer is one of the two states
// the file had, never a torn or empty value.
TEST(EditorConfig, ConcurrentLookupsAndInvalidations) {
  invalidate_all();
  TempDir dir;
  dir.write(".editorconfig", "root = true\n[*]\nmax_line_length = 64\nend_of_line = lf\n");
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (t % 4 == 0) {
          invalidate_all();
        }
        const auto got = resolve(dir.uri("f" + std::to_string(i % 3) + ".yaml"));
        if (got != make(64, unset, LineEnding::Lf)) {
          ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int count : wrong) {
    EXPECT_EQ(count, 0);
  }
}

} // namespace
