#include "app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace snarlix_app {

std::unique_ptr<DataDirLock> DataDirLock::Take(const std::string& dir, Outcome& outcome) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The folder itself is locked, so the lock adds no file beside the save.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    outcome = Outcome::Unlockable;
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    outcome = errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Unlockable;
    ::close(fd);
    return nullptr;
  }
  outcome = Outcome::Held;
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace snarlix_app
