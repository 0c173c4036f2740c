#include "engine/persist/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/persist/PersistErrors.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* action, int error) {
  throw FileAccessError(path.string(), std::string(action) + ": " + std::strerror(error));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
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

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot write", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The rename itself is only durable once the folder's entry is on the disk.
void SyncDirectory(const std::filesystem::path& directory) {
  Fd dir(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // some file systems refuse; the data itself is synced
}

}  // namespace

bool FileAccess::Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> FileAccess::ReadAll(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(path, "cannot open", errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) throw FileAccessError(path.string(), "not a regular file");
  std::string out;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void FileAccess::CreateDirectories(const std::filesystem::path& directory) {
  if (directory.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) throw FileAccessError(directory.string(), "cannot create the folder: " + ec.message());
}

std::string FileAccess::TemporaryPathFor(const std::filesystem::path& path) { return path.string() + ".tmp"; }

void FileAccess::WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
  CreateDirectories(path.parent_path());
  const std::string temp = TemporaryPathFor(path);
  {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) Fail(temp, "cannot create", errno);
    try {
      WriteAll(fd.get(), bytes, temp);
      if (::fsync(fd.get()) != 0) Fail(temp, "cannot flush to disk", errno);
    } catch (...) {
      ::unlink(temp.c_str());
      throw;
    }
    if (::close(fd.release()) != 0) {
      int error = errno;
      ::unlink(temp.c_str());
      Fail(temp, "cannot close", error);
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    Fail(path, "cannot replace", error);
  }
  SyncDirectory(path.parent_path());
}

void FileAccess::Append(const std::filesystem::path& path, std::string_view bytes) {
  CreateDirectories(path.parent_path());
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (fd.get() < 0) Fail(path, "cannot open for appending", errno);
  WriteAll(fd.get(), bytes, path);
}

bool FileAccess::Remove(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  Fail(path, "cannot delete", errno);
}

std::filesystem::path FileAccess::MoveAside(const std::filesystem::path& path, const std::string& tag) {
  std::filesystem::path target = path.string() + tag;
  for (int n = 2; Exists(target); ++n) target = path.string() + tag + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) Fail(path, "cannot move aside", errno);
  return target;
}

}  // namespace engine
