/*
 * Tables of paths pin two rules: how a path splits into a folder part, which keeps its separator,
 * and a file part, and which names lead outside a base folder. Each row gives the input beside the
 * expected answer, and no state passes between rows.
 */
#include "base/path_parts.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

TEST(PathParts, SplitsAtTheLastSeparatorOfEitherKind) {
  struct Case {
    std::u16string path, file, folder;
  };
  // Two paths joined by a bar give the file of the last and the folder of the first; of two
  // leading quotes only one is dropped.
  const Case cases[] = {
      {u"C:\\a\\b\\Commands.ino", u"Commands.ino", u"C:\\a\\b\\"},
      {u"Commands.ino", u"Commands.ino", u""},
      {u"D:\\x\\Basic-master/src/", u"", u"D:\\x\\Basic-master/src/"},
      {u"\"C:\\My Files\\x.ino\"", u"x.ino", u"C:\\My Files\\"},
      {u"C:x.ino", u"C:x.ino", u""},
      {u"", u"", u""},
      {u"C:\\a\\b.txt|D:\\c\\d.txt", u"d.txt", u"C:\\a\\"},
      {u"/home/u/QVX/", u"", u"/home/u/QVX/"},
      {u"a\\b/c", u"c", u"a\\b/"},
      {u"\"", u"", u""},
      {u"dir/na\"me\"x", u"na", u"dir/"},
      {u"\"\"dir/x", u"x", u"\"dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(FilePart(c.path), c.file);
    EXPECT_EQ(PathPart(c.path), c.folder);
  }
}

// The names an archive may hold that would lead out of the folder they are
// unpacked into, in either separator and at either end.
TEST(PathParts, LeavesBaseFolder) {
  // Two dots count only as a whole component, so ..a stays inside, yet a/.. counts as leaving
  // although it resolves to the base itself.
  const std::pair<std::u16string, bool> cases[] = {
      {u"", false},        {u"a/b.txt", false}, {u"a\\b.txt", false}, {u"..a/b..", false},
      {u"a/.../b", false}, {u"./a", false},     {u"1:x", false},      {u"/abs", true},
      {u"\\abs", true},    {u"C:x", true},      {u"z:\\x", true},     {u"..", true},
      {u"../a", true},     {u"a/..", true},     {u"a\\..\\b", true},  {u"a/..\\b", true},
      {u"a//../b", true},
  };
  for (const auto& [name, leaves] : cases) {
    EXPECT_EQ(LeavesBaseFolder(name), leaves) << std::string(name.begin(), name.end());
  }
}

}  // namespace
}  // namespace qvx
