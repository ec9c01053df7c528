#include "support/small_disk.h"

#include <span>
#include <string>

#include "platform/platform.h"

#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

namespace kavro::testing {

#ifdef _WIN32
SmallDisk::SmallDisk() {
  const std::optional<std::string> given = get_env("KAVRO_SMALL_DISK");
  if (!given || given->empty()) {
    why_not_ =
        "no small disk: KAVRO_SMALL_DISK is not set (tests/interop/small_disk_wine.sh "
        "sets it when it may mount a tmpfs)";
    return;
  }
  // Whatever an earlier test left there goes first.
  auto entries = os::list_directory(*given);
  if (!entries.ok()) {
    why_not_ = "no small disk: " + *given + ": " + entries.failure();
    return;
  }
  for (const os::DirEntry& e : *entries) {
    const std::string p = *given + "\\" + e.name;
    if (os::is_directory(p) ? !os::delete_tree(p).ok() : !os::delete_file(p).ok()) {
      why_not_ = "no small disk: " + p + " cannot be cleared";
      return;
    }
  }
  path_ = *given;
}
SmallDisk::~SmallDisk() = default;
#else
SmallDisk::SmallDisk() {
  const std::string options = "size=" + std::to_string(kSmallDiskBytes) + ",mode=0755";
  if (::mount("kavro-small-disk", mount_point_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.c_str()) != 0) {
    why_not_ = std::string("no small disk: mounting a tmpfs failed (") + std::strerror(errno) +
               "); the test needs the right to mount, as root";
    return;
  }
  mounted_ = true;
  path_ = mount_point_.path();
}
SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(mount_point_.path().c_str(), MNT_DETACH);
}
#endif

int SmallDisk::fill() const {
  int fillers = 0;
  for (size_t piece : {size_t{64 * 1024}, size_t{4096}}) {
    const std::string block(piece, 'f');
    while (os::write_file(*path_ + os::separator() + "filler-" + std::to_string(fillers),
                          std::as_bytes(std::span(block)))
               .ok()) {
      ++fillers;
    }
  }
  return fillers;
}

}  // namespace kavro::testing
