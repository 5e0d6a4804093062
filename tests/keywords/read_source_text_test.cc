#include "keywords/read_source_text.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/text_codec.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

using test::TempDir;
using namespace std::string_literals;

// A source's bytes decoded as the scanner decodes each keyword, one
// character per byte.
std::optional<std::u16string> ReadSourceText(std::u16string_view path) {
  const std::optional<SourceBytes> bytes = ReadSourceBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeWindows1252(*bytes);
}

std::optional<std::u16string> ReadFile(const std::filesystem::path& file) {
  return ReadSourceText(file.u16string());
}

TEST(ReadSourceTextTest, KeepsEveryByteUpToTheFirstZeroByte) {
  TempDir dir;
  // Line ends stay as they are; a zero byte ends the text, a marker behind it
  // is gone.
  EXPECT_EQ(ReadFile(dir.Write("a.ino", "a\r\nb\rc\n\td\0Param0 == \"X\""s)), u"a\r\nb\rc\n\td");
  EXPECT_EQ(ReadFile(dir.Write("b.ino", "\0abc"s)), u"");
  EXPECT_EQ(ReadFile(dir.Write("c.ino", "")), u"");
}

TEST(ReadSourceTextTest, ReadsAFileLargerThanOneReadBuffer) {
  TempDir dir;
  const std::string bytes = std::string(200000, 'x') + "\"end\"";
  const std::optional<std::u16string> text = ReadFile(dir.Write("big.ino", bytes));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->size(), bytes.size());
  EXPECT_EQ(text->substr(text->size() - 5), u"\"end\"");
}

TEST(ReadSourceTextTest, KeepsAByteOrderMarkAsThreeCharacters) {
  TempDir dir;
  EXPECT_EQ(ReadFile(dir.Write("bom.ino", "\xEF\xBB\xBFx")), u"\u00EF\u00BB\u00BFx");
}

TEST(ReadSourceTextTest, DecodesAsWindows1252) {
  struct Case {
    char byte;
    char16_t expected;
  };
  const Case cases[] = {
      {'\x80', u'\u20AC'},  // euro sign
      {'\x8A', u'\u0160'},  // S with caron
      {'\x99', u'\u2122'},  // trade mark sign
      {'\x9F', u'\u0178'},  // Y with diaeresis
      {'\x85', u'\u2026'},  // ellipsis
      {'\x93', u'\u201C'},  // left double quotation mark: not a keyword quote
      // The five bytes the code page leaves undefined: the C1 control.
      {'\x81', u'\u0081'},
      {'\x8D', u'\u008D'},
      {'\x8F', u'\u008F'},
      {'\x90', u'\u0090'},
      {'\x9D', u'\u009D'},
      // Outside 0x80-0x9F each byte is the character of the same value.
      {'\x7F', u'\u007F'},
      {'\xA0', u'\u00A0'},
      {'\xE9', u'\u00E9'},
      {'\xFF', u'\u00FF'},
  };
  TempDir dir;
  std::string bytes;
  std::u16string expected;
  for (const Case& c : cases) {
    bytes += c.byte;
    expected += c.expected;
  }
  EXPECT_EQ(ReadFile(dir.Write("cp.ino", bytes)), expected);
}

TEST(ReadSourceTextTest, TurnsBackslashesIntoSeparators) {
  TempDir dir;
  dir.Write("Basic-master/QVX4179Basic/Commands.ino", "ok");
  EXPECT_EQ(ReadSourceText(dir.Folder() + u"Basic-master\\QVX4179Basic\\Commands.ino"), u"ok");
}

TEST(ReadSourceTextTest, AMissingFileOrAFolderCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.ino");
  EXPECT_EQ(ReadFile(dir.path() / "missing.ino"), std::nullopt);
  EXPECT_EQ(ReadFile(dir.path() / "folder.ino"), std::nullopt);
  EXPECT_EQ(ReadSourceText(u""), std::nullopt);
  // A NUL would cut the name short: "a" + NUL + "b" must not open "a".
  dir.Write("a", "not this one");
  EXPECT_EQ(ReadSourceText(dir.Folder() + u"a" + std::u16string(1, u'\0') + u"b"), std::nullopt);
  // Nothing is created by the attempt.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.ino"));
}

// A sparse file states a size far beyond memory; what it holds before its
// first zero byte is what counts.
TEST(ReadSourceTextTest, AHugeSparseFileIsReadUpToItsFirstZeroByte) {
  TempDir dir;
  const auto file = dir.Write("sparse.ino", "BasicVersion = \"v\"");
  std::filesystem::resize_file(file, std::uintmax_t{64} << 30);
  EXPECT_EQ(ReadFile(file), u"BasicVersion = \"v\"");
}

#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer can't run under an address-space limit
// Size of the child's address space now, from /proc/self/statm (in pages).
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)));
}

TEST(ReadSourceTextTest, ATextTooLargeForMemoryCannotBeRead) {
  TempDir dir;
  const auto file = dir.Write("large.ino", std::string(size_t{64} << 20, 'x'));
  const test::ChildEnd end = test::RunInChild([&] {
    // Room for 32 MiB more than the child uses already: not enough for the text.
    const rlim_t limit = AddressSpaceInUse() + (rlim_t{32} << 20);
    const rlimit space{limit, limit};
    if (setrlimit(RLIMIT_AS, &space) != 0) return 2;
    return ReadFile(file).has_value() ? 1 : 0;
  });
  EXPECT_TRUE(end.ExitedWith(0)) << "exit " << end.exit_status << ", signal " << end.signal;
}
#endif

}  // namespace
}  // namespace qvx
