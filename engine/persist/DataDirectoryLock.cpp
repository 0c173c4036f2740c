#include "engine/persist/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/persist/FileAccess.h"
#include "engine/persist/FileSystemCalls.h"
#include "engine/persist/PersistErrors.h"

namespace engine {
namespace {

long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::TryAcquire(const std::filesystem::path& directory, long& holder) {
  holder = 0;
  FileAccess::CreateDirectories(directory);
  const std::filesystem::path path = directory / fileName;
  // Not through a link planted in its place; kept open for as long as the game runs.
  const int fd = FileSystemCalls::Current().Open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EROFS || error == EACCES || error == EPERM)
      return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(-1, path.string() + ": " + std::strerror(error)));
    throw FileAccessError(path.string(), std::string("cannot open the lock file: ") + std::strerror(error));
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    if (error == EWOULDBLOCK) holder = ReadHolder(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return nullptr;
    throw FileAccessError(path.string(), std::string("cannot lock: ") + std::strerror(error));
  }
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The id is for the message only; the lock holds without it.
  }
  return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(fd));
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
