/*
 * Mounts a size-limited tmpfs, uses it up through one filler file and detaches it at the end. A
 * failed mount does not throw: it leaves mounted_ false and the reason in why_. Fill() depends on
 * the mount, since it writes until the file system under that path refuses.
 */
#include "support/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qvx::test {

namespace {
constexpr const char* kFiller = ".filler";
}

FullDisk::FullDisk(const std::filesystem::path& mount_point, std::size_t bytes)
    : mount_point_(mount_point) {
  std::error_code ignored;
  std::filesystem::create_directories(mount_point_, ignored);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

FullDisk::~FullDisk() {
  if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
}

void FullDisk::Fill() const {
  const std::string filler = (mount_point_ / kFiller).string();
  // O_APPEND makes a repeated Fill() continue after the filler's end instead of rewriting blocks
  // it already holds.
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  // Whole blocks first, then single bytes for what a block no longer fits.
  for (size_t size : {block.size(), size_t{1}}) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

void FullDisk::Free() const { ::unlink((mount_point_ / kFiller).c_str()); }

}  // namespace qvx::test
