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
#include <string>

namespace engine {

class DataDirectoryLock {
 public:
  static constexpr const char* fileName = "game.lock";

  // Locks `directory` (created if missing). Nothing when another process
  // holds it; `holder` is then its process id, or 0 when that is unknown.
  // A folder that exists but takes no new file (read-only media, no
  // permission) gives a lock that holds nothing (ReadOnly): no copy can
  // write there, so none can spoil another's save, and the game plays on
  // from what it reads. FileAccessError when the folder cannot be made or
  // the lock file fails otherwise.
  static std::unique_ptr<DataDirectoryLock> TryAcquire(const std::filesystem::path& directory, long& holder);

  bool ReadOnly() const { return fd_ < 0; }
  // Why the lock file could not be made, for the warning; empty when held.
  const std::string& Problem() const { return problem_; }

  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

 private:
  explicit DataDirectoryLock(int fd, std::string problem = {}) : fd_(fd), problem_(std::move(problem)) {}
  int fd_;
  std::string problem_;
};

}  // namespace engine
