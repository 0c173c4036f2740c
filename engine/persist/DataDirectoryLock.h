#pragma once
// One game per data folder. Two copies playing on one folder would each
// write the save from their own record (progress went back, 49 to 48) and
// race for the same temporary file; the second copy must be told instead.
//
// The lock is the operating system's advisory lock on "<folder>/game.lock",
// which holds the owner's process id for the message. It goes with the
// process however that ends, so a game that was killed or crashed leaves a
// file behind but nothing that blocks the next start.
#include <filesystem>
#include <memory>

namespace engine {

class DataDirectoryLock {
 public:
  static constexpr const char* fileName = "game.lock";

  // Locks `directory` (created if missing). Nothing when another process
  // holds it; `holder` is then its process id, or 0 when that is unknown.
  // FileAccessError when the folder or the lock file cannot be made.
  static std::unique_ptr<DataDirectoryLock> TryAcquire(const std::filesystem::path& directory, long& holder);

  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

 private:
  explicit DataDirectoryLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
