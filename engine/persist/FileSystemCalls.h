#pragma once
// Every call the persistence layer makes to change or read files, behind
// one small interface. The default is the operating system's own; the
// browser build's file system answers the same calls (there, each change
// also asks the page to copy the files to IndexedDB), and tests put in one
// that fails or stops at a chosen call (FaultInjection.h), which is how they
// reach the paths of a full disk, a read-only folder or a power cut while
// running as root, whom permissions do not stop.
//
// Each call returns what its POSIX namesake does: -1 with errno on failure.
#include <sys/types.h>

#include <cstddef>

namespace engine {

class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t Write(int fd, const void* bytes, std::size_t size);
  virtual int Sync(int fd);  // the file's data and size on the disk
  virtual int Close(int fd);
  virtual int Truncate(int fd, off_t size);
  virtual int Rename(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);  // a second name for the same file
  virtual int Unlink(const char* path);
  virtual int MakeDirectory(const char* path, mode_t mode);
  // The folder's entries on the disk: a rename is durable only after this.
  virtual int SyncDirectory(const char* path);

  // The calls in use; Set(nullptr) puts the operating system's back.
  static FileSystemCalls& Current();
  static void Set(FileSystemCalls* calls);
};

}  // namespace engine
