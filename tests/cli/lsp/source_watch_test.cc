#include "cli/lsp/source_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Whether the watch reports a change that concerns the sources; waits for
// the events to be ready (they are queued by the change itself).
bool Changed(SourceWatch& watch) {
  pollfd ready{watch.fd(), POLLIN, 0};
  if (::poll(&ready, 1, 5000) != 1) return false;
  return watch.TakeEvents();
}

bool Watches(const SourceWatch& watch, const fs::path& folder) {
  const auto folders = watch.WatchedFolders();
  return std::find(folders.begin(), folders.end(), folder.string()) != folders.end();
}

class SourceWatchTest : public ::testing::Test {
 protected:
  fs::path Sources() const { return dir_ / "base" / "Basic-master" / "QVX4179Basic"; }
  std::string Commands() const { return (Sources() / "Commands.ino").string(); }

  test::TempDir dir_;
};

// The sources' folder is for a while a symlink loop: its parent waits for
// it, and the real folder put in its place is watched again.
TEST_F(SourceWatchTest, ASymlinkLoopFallsBackToTheParent) {
  fs::create_directories(Sources().parent_path());
  fs::create_directory_symlink(Sources().filename(), Sources());  // points at itself
  SourceWatch watch({Commands()});
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(Watches(watch, Sources()));
  EXPECT_TRUE(Watches(watch, Sources().parent_path()));
  fs::remove(Sources());
  EXPECT_TRUE(Changed(watch));
  fs::create_directory(Sources());
  EXPECT_TRUE(Changed(watch));
  EXPECT_TRUE(Watches(watch, Sources()));
  dir_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "x");
  EXPECT_TRUE(Changed(watch));
}

// A folder that can't be read can't be watched (the system says EACCES; a
// test run as root is let in anyway, so the refusal is made here): its
// parent waits, and the mode given back re-arms the watch.
TEST_F(SourceWatchTest, AnUnreadableFolderFallsBackToTheParent) {
  fs::create_directories(Sources());
  bool unreadable = true;
  SourceWatch watch({Commands()}, [&](int fd, const std::string& path, std::uint32_t mask) {
    if (unreadable && path == Sources().string()) {
      errno = EACCES;
      return -1;
    }
    return inotify_add_watch(fd, path.c_str(), mask);
  });
  EXPECT_FALSE(Watches(watch, Sources()));
  EXPECT_TRUE(Watches(watch, Sources().parent_path()));
  unreadable = false;
  ASSERT_EQ(::chmod(Sources().c_str(), 0755), 0);  // the mode given back
  EXPECT_TRUE(Changed(watch));
  EXPECT_TRUE(Watches(watch, Sources()));
  dir_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "x");
  EXPECT_TRUE(Changed(watch));
}

// The tree is moved aside and a new one put in its place: the new one is
// watched, the old one no longer counts.
TEST_F(SourceWatchTest, AMovedTreeIsFollowedByItsPath) {
  fs::create_directories(Sources());
  dir_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "x");
  SourceWatch watch({Commands()});
  EXPECT_TRUE(Watches(watch, Sources()));
  fs::rename(dir_ / "base" / "Basic-master", dir_ / "base" / "old");
  EXPECT_TRUE(Changed(watch));
  fs::create_directories(Sources());
  EXPECT_TRUE(Changed(watch));
  dir_.Write("base/old/QVX4179Basic/Commands.ino", "old");
  dir_.Write("base/Basic-master/QVX4179Basic/Other.ino", "not a source");
  EXPECT_FALSE(watch.TakeEvents());
  dir_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "new");
  EXPECT_TRUE(Changed(watch));
}

}  // namespace
}  // namespace qvx
