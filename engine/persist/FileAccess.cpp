#include "engine/persist/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/persist/FileSystemCalls.h"
#include "engine/persist/PersistErrors.h"

namespace engine {
namespace {

// Looked up at each call and never kept, so calls installed or removed by a test take effect at
// once.
FileSystemCalls& Calls() { return FileSystemCalls::Current(); }

// The caller hands over errno as a value, because building the message could change it.
[[noreturn]] void Fail(const std::filesystem::path& path, const char* action, int error) {
  throw FileAccessError(path.string(), std::string(action) + ": " + std::strerror(error));
}

// Owns one descriptor; a negative one means there is nothing to close. The destructor drops the
// result of Close, so code that needs it must release the descriptor and close it itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) Calls().Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

// A write may take only part of the bytes, so the rest is offered again until none is left.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    ssize_t n = Calls().Write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot write", errno);
    }
    // A write of 0 bytes sets no errno and would keep the loop going forever, so it is reported as
    // an I/O error.
    if (n == 0) Fail(path, "cannot write", EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Not following a link and not waiting for a pipe's writer; only a regular
// file stays open. Nothing when the file does not exist.
std::optional<int> OpenRegularForReading(const std::filesystem::path& path, off_t& size) {
  const int raw = Calls().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (raw < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) throw FileAccessError(path.string(), "is a symbolic link, not a regular file");
    Fail(path, "cannot open", errno);
  }
  // From here on a throw closes the descriptor; release at the end passes that duty to the caller.
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) throw FileAccessError(path.string(), "not a regular file");
  size = st.st_size;
  return fd.release();
}

// Folders whose sync waits for the end of the outermost Together.
struct Waiting {
  int depth = 0;
  std::vector<std::filesystem::path> folders;
};
thread_local Waiting t_waiting;

// The rename itself is only durable once the folder's entry is on the disk.
void SyncDirectoryNow(const std::filesystem::path& directory) {
  // Some file systems refuse to sync a folder; the data itself is synced.
  Calls().SyncDirectory(directory.empty() ? "." : directory.c_str());
}

void SyncDirectory(const std::filesystem::path& directory) {
  if (t_waiting.depth == 0) return SyncDirectoryNow(directory);
  if (std::find(t_waiting.folders.begin(), t_waiting.folders.end(), directory) == t_waiting.folders.end())
    t_waiting.folders.push_back(directory);
}

}  // namespace

// A link whose target is missing still counts, so MoveAside does not take its name as free.
bool FileAccess::Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> FileAccess::ReadAll(const std::filesystem::path& path, std::size_t maxBytes) {
  off_t size = 0;
  const std::optional<int> opened = OpenRegularForReading(path, size);
  if (!opened) return std::nullopt;
  Fd fd(*opened);
  auto tooLarge = [&] {
    throw FileAccessError(path.string(), "larger than " + std::to_string(maxBytes) + " bytes: not one of the game's files");
  };
  // Checked before reserve, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > maxBytes) tooLarge();
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  char buffer[8192];
  for (;;) {
    ssize_t n = Calls().Read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    // The file may have grown since its size was taken. With a limit of 10 and 8 bytes read, 2
    // more are accepted and 3 are refused.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) tooLarge();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void FileAccess::CreateDirectories(const std::filesystem::path& directory) {
  if (directory.empty()) return;
  struct stat st {};
  // Unlike the file checks this follows links, so a link to a folder is accepted as a folder.
  if (::stat(directory.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw FileAccessError(directory.string(), "cannot create the folder: a file is in its place");
  }
  // Parents come first: for "a/b/c" with only "a" present, "a/b" is made, then "a/b/c". The root
  // is its own parent, and the comparison ends the recursion there.
  if (directory.has_parent_path() && directory.parent_path() != directory) CreateDirectories(directory.parent_path());
  // EEXIST is accepted because another process may have made the folder since the check above.
  if (Calls().MakeDirectory(directory.c_str(), 0777) != 0 && errno != EEXIST)
    Fail(directory, "cannot create the folder", errno);
}

// The name is the same each time, so the next write finds and clears what a crash left. Two
// writers of one path would share it, so they must not run together.
std::string FileAccess::TemporaryPathFor(const std::filesystem::path& path) { return path.string() + ".tmp"; }

void FileAccess::WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
  CreateDirectories(path.parent_path());
  // A rename would put a file in place of a device or a link the player
  // named by mistake (as root, /dev/full would become a file).
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISLNK(st.st_mode)) throw FileAccessError(path.string(), "is a symbolic link, not a regular file: not replaced");
    if (S_ISDIR(st.st_mode)) throw FileAccessError(path.string(), "is a folder: not replaced");
    throw FileAccessError(path.string(), "not a regular file: not replaced");
  }
  const std::string temp = TemporaryPathFor(path);
  // A temporary file left by a crash, or a link planted in its place, is
  // removed (the link itself, never what it points to); the new one is
  // created exclusively, so nothing put there meanwhile is written through.
  if (Calls().Unlink(temp.c_str()) != 0 && errno != ENOENT) Fail(temp, "cannot remove the old temporary file", errno);
  {
    Fd fd(Calls().Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) Fail(temp, "cannot create", errno);
    try {
      WriteAll(fd.get(), bytes, temp);
      if (Calls().Sync(fd.get()) != 0) Fail(temp, "cannot flush to disk", errno);
    } catch (...) {
      Calls().Unlink(temp.c_str());
      throw;
    }
    if (Calls().Close(fd.release()) != 0) {
      int error = errno;
      Calls().Unlink(temp.c_str());
      Fail(temp, "cannot close", error);
    }
  }
  if (Calls().Rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    Calls().Unlink(temp.c_str());
    Fail(path, "cannot replace", error);
  }
  SyncDirectory(path.parent_path());
}

FileAccess::Together::Together() { ++t_waiting.depth; }

FileAccess::Together::~Together() {
  if (--t_waiting.depth > 0) return;
  std::vector<std::filesystem::path> folders = std::move(t_waiting.folders);
  t_waiting.folders.clear();
  for (const std::filesystem::path& f : folders) SyncDirectoryNow(f);
}

bool FileAccess::LinkAtomically(const std::filesystem::path& file, const std::filesystem::path& copy) {
  struct stat st {};
  if (::lstat(copy.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw FileAccessError(copy.string(), "not a regular file: not replaced");
  const std::string temp = TemporaryPathFor(copy);
  if (Calls().Unlink(temp.c_str()) != 0 && errno != ENOENT) Fail(temp, "cannot remove the old temporary file", errno);
  // Whatever the reason (no hard links on this disk, a full folder), the
  // caller still has the bytes to write.
  if (Calls().Link(file.c_str(), temp.c_str()) != 0) return false;
  if (Calls().Rename(temp.c_str(), copy.c_str()) != 0) {
    int error = errno;
    Calls().Unlink(temp.c_str());
    Fail(copy, "cannot replace", error);
  }
  return true;
}

void FileAccess::Append(const std::filesystem::path& path, std::string_view bytes) {
  CreateDirectories(path.parent_path());
  // O_NONBLOCK keeps the open from waiting on a pipe that has no reader.
  Fd fd(Calls().Open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    if (errno == ELOOP) throw FileAccessError(path.string(), "is a symbolic link, not a regular file");
    Fail(path, "cannot open for appending", errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail(path, "cannot open for appending", errno);
  if (!S_ISREG(st.st_mode)) throw FileAccessError(path.string(), "not a regular file");
  // If this fails midway, the part already written stays at the end of the file.
  WriteAll(fd.get(), bytes, path);
}

bool FileAccess::Remove(const std::filesystem::path& path) {
  if (Calls().Unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  Fail(path, "cannot delete", errno);
}

std::filesystem::path FileAccess::MoveAside(const std::filesystem::path& path, const std::string& tag) {
  std::filesystem::path target = path.string() + tag;
  for (int n = 2; Exists(target); ++n) target = path.string() + tag + "-" + std::to_string(n);
  if (Calls().Rename(path.c_str(), target.c_str()) != 0) Fail(path, "cannot move aside", errno);
  SyncDirectoryNow(path.parent_path());
  return target;
}

std::optional<FileAccess::Reader> FileAccess::Reader::Open(const std::filesystem::path& path) {
  off_t size = 0;
  const std::optional<int> fd = OpenRegularForReading(path, size);
  if (!fd) return std::nullopt;
  // The Reader owns the descriptor from here on.
  return Reader(path, *fd, size);
}

FileAccess::Reader::Reader(Reader&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_), size_(other.size_) {
  // Leaves the moved-from object with nothing to close, so the descriptor is closed once.
  other.fd_ = -1;
}

FileAccess::Reader::~Reader() {
  if (fd_ >= 0) Calls().Close(fd_);
}

// Each read names its own offset and leaves the descriptor's position alone, so calls may come in
// any order. Asking for 100 bytes at offset 950 of a 1000-byte file returns 50.
std::size_t FileAccess::Reader::ReadAt(off_t offset, char* buffer, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = Calls().ReadAt(fd_, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path_, "cannot read", errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace engine
