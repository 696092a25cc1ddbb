// file: URL <-> local path, including the bytes that must survive the round trip and the URLs
// that must not become a path.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

// "error: <text>" or the path.
std::string path_of(std::string_view input) {
  auto u = url::parse(input);
  if (!u) {
    return "parse error: " + std::string(u.error().message);
  }
  auto p = url::to_file_path(*u);
  return p ? *p : "error: " + std::string(p.error().message);
}

std::string url_of(std::string_view path) {
  auto u = url::from_file_path(path);
  return u ? std::string(u->href()) : "error: " + std::string(u.error().message);
}

TEST(FilePath, FromUrl) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"file:///work/site.yaml", "/work/site.yaml"},
      {"file:///a%20b/c%25d", "/a b/c%d"},
      {"file://localhost/etc/hosts", "/etc/hosts"},
      {"file:///%C3%A9t%C3%A9", "/\xC3\xA9t\xC3\xA9"},
      {"file:///caf%FF", "/caf\xFF"},
      {"file:///a/%2e%2E/b", "/b"},
      {"file:///C:/x", "/C:/x"},
      {"file:///a?q#f", "/a"},
      {"file:", "/"},
      {"file://server/share", "error: file URL with a remote host"},
      {"file://127.0.0.1/x", "error: file URL with a remote host"},
      {"https://example.com/x", "error: not a file URL"},
      {"file:///a%2F..%2Fetc/passwd", "error: file URL path encodes '/' or NUL"},
      {"file:///a%2f", "error: file URL path encodes '/' or NUL"},
      {"file:///a%00.yaml", "error: file URL path encodes '/' or NUL"},
      // Escapes are read as the URL decoder reads them: two hex digits, at the very end too.
      {"file:///a%41", "/aA"},
      {"file:///a%4", "/a%4"},
      {"file:///%%41", "/%A"},
      {"file:///a%G1", "/a%G1"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(path_of(input), expected) << input;
  }
}

TEST(FilePath, ToUrl) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/work/site.yaml", "file:///work/site.yaml"},
      {"/a b/c", "file:///a%20b/c"},
      {"/100%/x?y#z", "file:///100%25/x%3Fy%23z"},
      {"/back\\slash", "file:///back%5Cslash"},
      {"/C|/x", "file:///C%7C/x"},
      {"/\xC3\xA9t\xC3\xA9", "file:///%C3%A9t%C3%A9"},
      {"/a/./b/../c", "file:///a/c"},
      {"/", "file:///"},
      {"relative/x", "error: path is not absolute"},
      {"", "error: path is not absolute"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(url_of(path), expected) << path;
  }
}

TEST(FilePath, OddBytesRoundTrip) {
  const std::string_view paths[] = {
      "/a b/c%41d",  "/q?x#y",    "/tab\there",        "/caf\xFF\xFE", "/\xE2\x82\xAC/x",
      "/C|/d",       "/back\\sl", "/semi;colon=1&x+y", "/trailing/",   "/ lead and trail ",
      "/{}^`|<>\"'", "/\x7F\x01",
  };
  for (std::string_view path : paths) {
    auto u = url::from_file_path(path);
    ASSERT_TRUE(u) << path;
    auto back = url::to_file_path(*u);
    ASSERT_TRUE(back) << path;
    EXPECT_EQ(*back, path) << u->href();
    auto reparsed = url::parse(u->href());
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed->href(), u->href());
  }
}

} // namespace
