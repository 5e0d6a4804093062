#include "cli/lsp/json_params.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qvx {
namespace {

// Definition URIs: everything but the unreserved characters and "/" is
// percent-encoded, non-ASCII as its UTF-8 bytes; each decodes back to the
// name it was made from.
TEST(FileUriTest, EncodesAllButUnreservedCharacters) {
  const std::pair<std::string, std::string> table[] = {
      {"/src/Commands.ino", "file:///src/Commands.ino"},
      {"/a-b.c_d~e/F9", "file:///a-b.c_d~e/F9"},
      {"/x/[1]/a b", "file:///x/%5B1%5D/a%20b"},
      {"/!$&'()*+,;=:@", "file:///%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40"},
      {"/%?#\\\"<>^`{|}", "file:///%25%3F%23%5C%22%3C%3E%5E%60%7B%7C%7D"},
      {"/caf\xc3\xa9/\xf0\x9d\x84\x9e", "file:///caf%C3%A9/%F0%9D%84%9E"},
      {"/tab\there", "file:///tab%09here"},
      {"/a/./b/../c", "file:///a/c"},
  };
  for (const auto& [path, uri] : table) {
    EXPECT_EQ(FileUri(path).toStdString(), uri) << path;
    const QUrl url(FileUri(path), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << path;
    if (path.find("..") == std::string::npos) {
      EXPECT_EQ(url.toLocalFile().toStdString(), path) << path;
    }
  }
}

TEST(FileUriTest, ARelativeNameIsTakenFromTheWorkingDirectory) {
  test::TempDir dir;
  const test::WorkingDir in(dir.path());
  EXPECT_EQ(QUrl(FileUri("sub/[x].ino")).toLocalFile().toStdString(),
            (std::filesystem::current_path() / "sub/[x].ino").string());
}

}  // namespace
}  // namespace qvx
