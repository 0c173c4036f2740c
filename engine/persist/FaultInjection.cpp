#include "engine/persist/FaultInjection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace engine {
namespace {

// The disk as it is, read and written past the fault layer.
std::optional<std::string> ReadReal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// The old name is removed first, so the bytes land in a new file and a descriptor still open on
// the old one cannot touch them.
void WriteReal(const std::string& path, const std::string& bytes) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) < 0) {
  }
  ::close(fd);
}

std::string Parent(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// O_RDONLY has no bit to test for, so an open counts as reading when none of the writing bits is
// set.
bool Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

}  // namespace

FaultInjection::FaultInjection() { FileSystemCalls::Set(this); }
// This puts the system's own calls back, not whichever were installed before, so only one of these
// should live at a time.
FaultInjection::~FaultInjection() { FileSystemCalls::Set(nullptr); }

void FaultInjection::Fail(Call call, int error, std::string pathPart, int from, int count) {
  rules_.push_back({call, error, std::move(pathPart), from, count});
}

void FaultInjection::StopFailing() { rules_.clear(); }

void FaultInjection::CrashAt(int point, PowerCut mode) {
  crashAt_ = point;
  mode_ = mode;
}

void FaultInjection::PowerCutNow(PowerCut mode) {
  mode_ = mode;
  crashed_ = true;
  if (mode_ != PowerCut::Stop) CutPower();
}

const char* FaultInjection::Name(PowerCut mode) {
  switch (mode) {
    case PowerCut::Stop: return "stop";
    case PowerCut::LoseUnsynced: return "unsynced bytes lost";
    case PowerCut::TruncateUnsynced: return "unsynced bytes cut short";
    case PowerCut::GarbleUnsynced: return "unsynced bytes garbled";
  }
  return "?";
}

// Rules are tried in the order added, and the first that fires ends the search, so later rules do
// not count that call.
bool FaultInjection::Injected(Call call, const std::string& path, const std::string& other) {
  for (Rule& r : rules_) {
    if (r.call != call) continue;
    if (!r.pathPart.empty() && path.find(r.pathPart) == std::string::npos && other.find(r.pathPart) == std::string::npos)
      continue;
    const int n = r.seen++;
    // With from 1 and count 2, the matching calls numbered 0, 1, 2 and 3 pass, fail, fail and
    // pass.
    if (n >= r.from && (r.count < 0 || n < r.from + r.count)) {
      errno = r.error;
      return true;
    }
  }
  return false;
}

// Injected failures return before reaching this, so they use up no point number.
bool FaultInjection::Point() {
  if (crashed_) {
    errno = EIO;
    return false;
  }
  if (crashAt_ && points_ == *crashAt_) {
    // Set before the throw because cleanup runs while the exception unwinds: the Unlink in
    // WriteAtomically's handler then fails and leaves the disk as the crash left it.
    crashed_ = true;
    if (mode_ != PowerCut::Stop) CutPower();
    throw SimulatedCrash();
  }
  ++points_;
  return true;
}

// A path seen for the first time is taken as the disk holds it, synced.
void FaultInjection::Track(const std::string& path) {
  // Callers do this before the real call, since an O_TRUNC open or a rename would already have
  // changed what ReadReal finds.
  if (entries_.count(path)) return;
  std::optional<int> inode;
  if (std::optional<std::string> bytes = ReadReal(path)) {
    inode = nextInode_++;
    inodes_[*inode] = {*bytes, *bytes};
  }
  // A missing file is nullopt in both maps, which is how CutPower knows to remove it if it was
  // created but its folder was never synced.
  entries_[path] = inode;
  durable_[path] = inode;
}

// The files are written through descriptors that cannot read them back:
// the model follows each write itself.
FaultInjection::Inode* FaultInjection::InodeOf(int fd) {
  auto it = openFiles_.find(fd);
  return it == openFiles_.end() ? nullptr : &inodes_[it->second];
}

int FaultInjection::Open(const char* path, int flags, mode_t mode) {
  // Opens for reading are neither points nor tracked, so they still work after the crash.
  if (!Writes(flags)) return FileSystemCalls::Open(path, flags, mode);
  if (Injected(Call::Open, path)) return -1;
  if (!Point()) return -1;
  Track(path);
  const int fd = FileSystemCalls::Open(path, flags, mode);
  if (fd < 0) return fd;
  std::optional<int>& entry = entries_[path];
  if (!entry) {
    entry = nextInode_++;
    inodes_[*entry] = {};
  }
  openFiles_[fd] = *entry;
  openPaths_[fd] = path;
  appending_[fd] = (flags & O_APPEND) != 0;
  // Only the process's copy is emptied; the synced bytes stay until Sync, so a power cut before
  // that can bring them back.
  if (flags & O_TRUNC) inodes_[*entry].current.clear();
  return fd;
}

ssize_t FaultInjection::Write(int fd, const void* bytes, std::size_t size) {
  if (Injected(Call::Write, openPaths_[fd])) return -1;
  if (!Point()) return -1;
  Inode* inode = InodeOf(fd);
  // Taken before the write, which moves the position. With O_APPEND the system writes at the end
  // wherever the position stands, so the model's size is used instead.
  const off_t at = inode && appending_[fd] ? static_cast<off_t>(inode->current.size()) : ::lseek(fd, 0, SEEK_CUR);
  const ssize_t n = FileSystemCalls::Write(fd, bytes, size);
  if (inode && n > 0 && at >= 0) {
    const auto from = static_cast<std::size_t>(at);
    // Only the n bytes accepted are recorded. With 5 bytes held, 3 written at offset 4 grow the
    // contents to 7 and replace bytes 4 to 6.
    if (inode->current.size() < from + static_cast<std::size_t>(n)) inode->current.resize(from + static_cast<std::size_t>(n));
    inode->current.replace(from, static_cast<std::size_t>(n), static_cast<const char*>(bytes), static_cast<std::size_t>(n));
  }
  return n;
}

int FaultInjection::Sync(int fd) {
  if (Injected(Call::Sync, openPaths_[fd])) return -1;
  if (!Point()) return -1;
  const int result = FileSystemCalls::Sync(fd);
  if (result == 0)
    if (Inode* inode = InodeOf(fd)) inode->durable = inode->current;
  return result;
}

// Neither a rule nor a point applies here, so descriptors are still released after a crash.
int FaultInjection::Close(int fd) {
  openFiles_.erase(fd);
  openPaths_.erase(fd);
  appending_.erase(fd);
  return FileSystemCalls::Close(fd);
}

int FaultInjection::Truncate(int fd, off_t size) {
  if (Injected(Call::Truncate, openPaths_[fd])) return -1;
  if (!Point()) return -1;
  const int result = FileSystemCalls::Truncate(fd, size);
  if (Inode* inode = InodeOf(fd); inode && result == 0) inode->current.resize(static_cast<std::size_t>(size));
  return result;
}

int FaultInjection::Rename(const char* from, const char* to) {
  if (Injected(Call::Rename, from, to)) return -1;
  if (!Point()) return -1;
  Track(from);
  Track(to);
  const int result = FileSystemCalls::Rename(from, to);
  if (result == 0) {
    // The name takes over the inode, not a copy of its bytes. durable_ keeps the old pairing until
    // the folder is synced, so a power cut undoes the rename.
    entries_[to] = entries_[from];
    entries_[from] = std::nullopt;
  }
  return result;
}

int FaultInjection::Link(const char* from, const char* to) {
  if (Injected(Call::Link, from, to)) return -1;
  if (!Point()) return -1;
  Track(from);
  Track(to);
  const int result = FileSystemCalls::Link(from, to);
  if (result == 0) entries_[to] = entries_[from];
  return result;
}

int FaultInjection::Unlink(const char* path) {
  if (Injected(Call::Unlink, path)) return -1;
  if (!Point()) return -1;
  Track(path);
  const int result = FileSystemCalls::Unlink(path);
  if (result == 0) entries_[path] = std::nullopt;
  return result;
}

int FaultInjection::MakeDirectory(const char* path, mode_t mode) {
  if (Injected(Call::MakeDirectory, path)) return -1;
  if (!Point()) return -1;
  return FileSystemCalls::MakeDirectory(path, mode);
}

int FaultInjection::SyncDirectory(const char* path) {
  if (Injected(Call::SyncDirectory, path)) return -1;
  if (!Point()) return -1;
  const int result = FileSystemCalls::SyncDirectory(path);
  // Removed names are copied too, as nullopt, so a synced removal stays removed.
  if (result == 0)
    for (auto& [name, inode] : entries_)
      if (Parent(name) == path) durable_[name] = inode;
  return result;
}

std::string FaultInjection::Surviving(const Inode& inode) const {
  if (inode.current == inode.durable) return inode.current;
  switch (mode_) {
    case PowerCut::Stop:
    case PowerCut::LoseUnsynced: return inode.durable;
    // The whole contents are halved: 10 bytes leave the first 5.
    case PowerCut::TruncateUnsynced: return inode.current.substr(0, inode.current.size() / 2);
    case PowerCut::GarbleUnsynced: {
      // The bytes the disk never confirmed come back as noise.
      std::string out = inode.current;
      // Bytes equal to the synced ones at the same place survive. The noise depends only on the
      // position, so runs repeat: synced "AB" and current "AXC" give 'A', 0x80, 0xEF.
      for (std::size_t i = 0; i < out.size(); ++i)
        if (i >= inode.durable.size() || out[i] != inode.durable[i]) out[i] = static_cast<char>(0xA5 ^ (i * 37));
      return out;
    }
  }
  return inode.durable;
}

void FaultInjection::CutPower() {
  // After a rename over an existing file without a folder sync, this removes the new file's
  // temporary name if it was never synced, and gives the target its old bytes back.
  for (const auto& [path, inode] : durable_) {
    if (!inode) {
      ::unlink(path.c_str());
      continue;
    }
    WriteReal(path, Surviving(inodes_.at(*inode)));
  }
}

}  // namespace engine
