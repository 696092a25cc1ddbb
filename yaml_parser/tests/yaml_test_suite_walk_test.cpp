// The walk every suite-driven test reads its cases through, on a small suite laid out like the
// public one: a case lost or misread here would pass unseen in all of them.
#include "yaml_test_suite.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace yaml_parser {
namespace {

namespace fs = std::filesystem;
using testing::SuiteCase;
using testing::YamlTestSuite;

class SmallSuite : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kavex_suite_walk_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // root/
    //   README.md            a file beside the cases: no case
    //   B2/in.yaml, test.event
    //   A1/00/in.yaml, error  numbered sub-cases one level down, the first invalid
    //   A1/01/in.yaml
    //   A1/name              a file beside the sub-cases: no case
    //   C3/                  a folder without any input: no case
    //   D4/in.yaml           a case of its own: its sub-folder is not a sub-case
    //   D4/00/in.yaml
    write("README.md", "not a case\n");
    write("B2/in.yaml", "b: 2\n");
    write("B2/test.event", "+STR\n");
    write("A1/00/in.yaml", "[\n");
    write("A1/00/error", "");
    write("A1/01/in.yaml", "- 1\n");
    write("A1/name", "numbered\n");
    fs::create_directories(root_ / "C3");
    write("D4/in.yaml", "d\n");
    write("D4/00/in.yaml", "not read\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& bytes) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path root_;
};

std::vector<std::string> ids(const std::vector<const SuiteCase*>& cases) {
  std::vector<std::string> out;
  for (const SuiteCase* c : cases)
    out.push_back(c->id);
  return out;
}

TEST_F(SmallSuite, ListsEveryCaseByIdWithItsInputAndErrorMark) {
  const YamlTestSuite suite = YamlTestSuite::read(root_);
  ASSERT_TRUE(suite.found());
  EXPECT_EQ(suite.root(), root_);
  EXPECT_TRUE(suite.unreadable().empty());
  struct Expected {
    const char* id;
    const char* input;
    bool expects_error;
  };
  const Expected expected[] = {
      {"A1/00", "[\n", true},
      {"A1/01", "- 1\n", false},
      {"B2", "b: 2\n", false},
      {"D4", "d\n", false},
  };
  ASSERT_EQ(suite.cases().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const SuiteCase& c = suite.cases()[i];
    EXPECT_EQ(c.id, expected[i].id);
    EXPECT_EQ(c.input, expected[i].input) << c.id;
    EXPECT_EQ(c.expects_error, expected[i].expects_error) << c.id;
  }
  EXPECT_EQ(ids(suite.valid_cases()), (std::vector<std::string>{"A1/01", "B2", "D4"}));
  // The other files of a case are read on demand, from its own folder.
  EXPECT_EQ(suite.cases()[2].file("test.event"), "+STR\n");
  EXPECT_EQ(suite.cases()[3].file("test.event"), std::nullopt);
  EXPECT_EQ(suite.cases()[0].file("error"), "");
}

TEST(YamlTestSuiteWalk, AMissingFolderIsNotFoundAndTheSkipSaysWhere) {
  const fs::path root = fs::temp_directory_path() / "kavex_no_such_suite" / "yaml-test-suite";
  const YamlTestSuite suite = YamlTestSuite::read(root);
  EXPECT_FALSE(suite.found());
  EXPECT_TRUE(suite.cases().empty());
  EXPECT_NE(suite.missing_message().find(root.string()), std::string::npos)
      << suite.missing_message();
}

} // namespace
} // namespace yaml_parser
