/*
 * Runs the archive check on one good archive, on damaged variants cut or patched from its bytes,
 * and on content that is no archive at all. Each case is written to a file, and the verdict is
 * compared along with the beginning of the reason.
 */
#include "retrieval/check_zip_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_tree.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(CheckZipArchive, TellsAWholeArchiveFromAnythingElse) {
  test::TempTree root;
  const std::string zip = root / "good.zip";
  test::WriteZip(
      zip, {test::Directory("Basic-master/"),
            test::File("Basic-master/a.ino", test::PatternBytes(50000, 1)),
            {"Basic-master/b.ino", test::PatternBytes(20000, 2), test::ZipEntry::kFile, true}});
  const std::string good = ReadFileBytes(zip);
  test::WriteZip(root / "empty.zip", {});
  // The second entry's local header no longer starts with its signature, so
  // the central directory points at nothing.
  std::string bad_local = good;
  // The search starts at 4 to step over the first entry's signature at the file's start, so the
  // hit is the next local header.
  bad_local[bad_local.find("PK\x03\x04", 4)] = 'X';

  const struct {
    const char* name;
    std::string bytes;
    const char* reason;  // nullptr: a whole archive
  } cases[] = {
      {"whole", good, nullptr},
      {"no entries", ReadFileBytes(root / "empty.zip"), "the archive holds no entries"},
      {"HTML page", "<!DOCTYPE html><html><body>Not Found</body></html>", "not a ZIP archive"},
      {"empty reply", "", "not a ZIP archive"},
      {"cut in half", good.substr(0, good.size() / 2), "the archive is damaged: "},
      {"cut by one byte", good.substr(0, good.size() - 1), "the archive is damaged: "},
      {"end record only", good.substr(good.rfind("PK\x05\x06")), "the archive is damaged: "},
      {"local header gone", bad_local, "the archive is damaged: "},
  };
  for (const auto& c : cases) {
    const std::string path = root / "check.zip";
    WriteFileBytes(path, c.bytes);
    // A failure that sets no reason would leave this text, which matches none of the expected
    // beginnings.
    std::string err = "untouched";
    EXPECT_EQ(CheckZipArchive(path, &err), c.reason == nullptr) << c.name << ": " << err;
    if (c.reason != nullptr) {
      // With position 0, rfind can match only at the start, so this is a prefix test; whatever
      // follows "the archive is damaged: " is left open, except that it must stay on one line.
      EXPECT_EQ(err.rfind(c.reason, 0), 0u) << c.name << ": " << err;
      EXPECT_EQ(err.find('\n'), std::string::npos) << c.name;
    }
  }
  // A missing file fails too, and a caller that wants no reason may pass null.
  EXPECT_FALSE(CheckZipArchive(root / "missing.zip", nullptr));
}

}  // namespace
}  // namespace qvx
