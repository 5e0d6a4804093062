#include "editors/geany_extensions.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

// Geany's own file maps "*.bas" to a built-in filetype, which it would try
// before any custom one.
constexpr char kSystem[] = "[Extensions]\nFreeBasic=*.bas;*.bi;\nC=*.c;\n[Groups]\nX=*.bas;\n";

// Whatever the shared file held, install adds one mapping of QVXBasic in
// [Extensions] and uninstall gives back the same bytes (or no file).
TEST(GeanyExtensionsTest, UninstallGivesBackTheFileByteForByte) {
  const std::optional<std::string> cases[] = {
      std::nullopt,
      std::string(),
      std::string("[Extensions]\nC=*.c;*.h;\n[Groups]\nProgramming=C;\n"),
      std::string("[Groups]\nProgramming=C;"),  // no [Extensions], no final line end
      std::string("# mine\n[Extensions]"),      // the header is the last line, without its end
      std::string("[Extensions]\r\nFreebasic=*.bas;*.bi;\r\n"),
  };
  for (const auto& before : cases) {
    const std::string name = before ? '"' + *before + '"' : "no file";
    std::string problem;
    const auto installed = AddGeanyExtension(before, "bas", kSystem, problem);
    ASSERT_TRUE(installed) << name << ": " << problem;
    EXPECT_NE(installed->find("\nQVXBasic=*.bas;\n"), std::string::npos) << name;
    // The mapping lands inside [Extensions], wherever that group is.
    const size_t header = installed->find("[Extensions]");
    const size_t next_group = installed->find("\n[", header + 1);
    EXPECT_LT(header, installed->find("QVXBasic=")) << name;
    EXPECT_GT(next_group, installed->find("QVXBasic=")) << name;
    EXPECT_TRUE(HoldsGeanyExtension(*installed)) << name;
    EXPECT_NE(installed->find("\nFreeBasic=*.bi;\n"), std::string::npos) << name;
    EXPECT_EQ(installed->find("X="), std::string::npos) << name;

    // A second install with another extension replaces the line, not adds one.
    const auto again = AddGeanyExtension(installed, "qvx", kSystem, problem);
    ASSERT_TRUE(again) << name;
    EXPECT_EQ(again->find("QVXBasic=*.bas"), std::string::npos) << name;
    EXPECT_EQ(again->find("FreeBasic="), std::string::npos) << name;
    EXPECT_EQ(again->find("QVXBasic="), again->rfind("QVXBasic=")) << name;

    const auto removed = RemoveGeanyExtension(*again);
    if (!before) {
      EXPECT_FALSE(removed) << "the file install made goes with uninstall";
    } else {
      ASSERT_TRUE(removed) << name;
      EXPECT_EQ(*removed, *before) << name;
    }
  }
}

// A mapping of QVXBasic that is the user's own is left alone.
// A filetype the user's file sets keeps the user's line.
TEST(GeanyExtensionsTest, TheUsersFiletypeLinesStayTheirs) {
  std::string problem;
  const auto installed =
      AddGeanyExtension(std::string("[Extensions]\nFreeBasic=*.fb;\n"), "bas", kSystem, problem);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->find("FreeBasic="), installed->rfind("FreeBasic="));
}

TEST(GeanyExtensionsTest, TheUsersOwnMappingStops) {
  std::string problem;
  EXPECT_FALSE(
      AddGeanyExtension(std::string("[Extensions]\n QVXBasic = *.qvx;\n"), "bas", "", problem));
  EXPECT_FALSE(problem.empty());
  const std::string theirs = "[Extensions]\nQVXBasic=*.qvx;\n";
  EXPECT_FALSE(HoldsGeanyExtension(theirs));
  EXPECT_EQ(RemoveGeanyExtension(theirs), theirs);
}

}  // namespace
}  // namespace qvx
