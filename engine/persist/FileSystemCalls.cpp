#include "engine/persist/FileSystemCalls.h"

#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {
FileSystemCalls g_system;
FileSystemCalls* g_current = &g_system;

// In a browser the files live in memory until the page copies them to its
// lasting storage (IndexedDB). Each change asks for a copy; the page makes
// one after the frame, for all of that frame's changes, so it sees every
// write whole.
template <typename Result>
Result Changed(Result result) {
#ifdef __EMSCRIPTEN__
  if (result >= 0) {
    EM_ASM({
      if (Module['persistentDataChanged']) Module['persistentDataChanged']();
    });
  }
#endif
  return result;
}
}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileSystemCalls::Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t FileSystemCalls::ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}
ssize_t FileSystemCalls::Write(int fd, const void* bytes, std::size_t size) { return Changed(::write(fd, bytes, size)); }
int FileSystemCalls::Sync(int fd) { return ::fsync(fd); }
int FileSystemCalls::Close(int fd) { return ::close(fd); }
int FileSystemCalls::Truncate(int fd, off_t size) { return Changed(::ftruncate(fd, size)); }
int FileSystemCalls::Rename(const char* from, const char* to) { return Changed(::rename(from, to)); }
int FileSystemCalls::Link(const char* from, const char* to) { return Changed(::link(from, to)); }
int FileSystemCalls::Unlink(const char* path) { return Changed(::unlink(path)); }
int FileSystemCalls::MakeDirectory(const char* path, mode_t mode) { return Changed(::mkdir(path, mode)); }

int FileSystemCalls::SyncDirectory(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  ::close(fd);
  return result;
}

FileSystemCalls& FileSystemCalls::Current() { return *g_current; }
void FileSystemCalls::Set(FileSystemCalls* calls) { g_current = calls ? calls : &g_system; }

}  // namespace engine
