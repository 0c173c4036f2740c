#pragma once
// For tests: file-system calls that fail, or stop the process, where a test
// says. While one lives, the persistence layer goes through it.
//
//   engine::FaultInjection faults;
//   faults.Fail(engine::FaultInjection::Call::Write, ENOSPC);   // a full disk
//   faults.Fail(engine::FaultInjection::Call::Rename, EACCES, "data.json");
//
//   faults.CrashAt(5, engine::FaultInjection::PowerCut::GarbleUnsynced);
//   try { save(); } catch (const engine::SimulatedCrash&) {}
//
// Points are the calls that change what is on the disk, in the order made:
// creating or opening a file for writing, each write, each sync of a file,
// a truncation, each rename, link, unlink and folder creation, each sync of a
// folder. CrashAt(n) stops the process just before point n: the call fails,
// and so does every later change, as if the process were gone. With a power
// cut the disk then keeps only what was synced: file bytes written since the
// file's last sync are lost, cut short or garbled, and entries made or
// changed in a folder since that folder's last sync (creations, renames,
// removals) are undone. Without one (Stop), the disk keeps every call made
// before the point, as the operating system would for a killed process.
#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/persist/FileSystemCalls.h"

namespace engine {

// Thrown from the call at the crash point: the process is gone from there on.
class SimulatedCrash : public std::exception {
 public:
  const char* what() const noexcept override { return "simulated crash"; }
};

class FaultInjection : public FileSystemCalls {
 public:
  enum class Call { Open, Write, Sync, Truncate, Rename, Link, Unlink, MakeDirectory, SyncDirectory };
  enum class PowerCut { Stop, LoseUnsynced, TruncateUnsynced, GarbleUnsynced };

  FaultInjection();  // installs itself
  ~FaultInjection() override;
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;

  // Calls of kind `call` on paths containing `pathPart` (for calls on an
  // open file: the path it was opened with; Rename and Link: either path) fail with
  // `error`, from the `from`-th such call (0-based) on, `count` times (-1:
  // every time). Open fails only when it would create or write.
  void Fail(Call call, int error, std::string pathPart = {}, int from = 0, int count = -1);
  void StopFailing();

  void CrashAt(int point, PowerCut mode);
  // The power goes now, between calls: what was never synced goes as `mode` says.
  void PowerCutNow(PowerCut mode);
  int Points() const { return points_; }  // passed so far
  bool Crashed() const { return crashed_; }

  static const char* Name(PowerCut mode);

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* bytes, std::size_t size) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Truncate(int fd, off_t size) override;
  int Rename(const char* from, const char* to) override;
  int Link(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  int MakeDirectory(const char* path, mode_t mode) override;
  int SyncDirectory(const char* path) override;

 private:
  struct Rule {
    Call call;
    int error;
    std::string pathPart;
    int from, count, seen = 0;
  };
  // A file's contents as the disk holds them after its last sync, and as
  // the process last left them.
  struct Inode {
    std::string durable, current;
  };

  bool Injected(Call call, const std::string& path, const std::string& other = {});
  bool Point();  // false once crashed (the call must fail)
  void Track(const std::string& path);
  Inode* InodeOf(int fd);
  void CutPower();
  std::string Surviving(const Inode& inode) const;

  std::vector<Rule> rules_;
  int points_ = 0;
  std::optional<int> crashAt_;
  PowerCut mode_ = PowerCut::Stop;
  bool crashed_ = false;

  int nextInode_ = 1;
  std::map<int, Inode> inodes_;
  std::map<std::string, std::optional<int>> entries_;  // path -> inode as the process sees it
  std::map<std::string, std::optional<int>> durable_;  // path -> inode as the disk keeps it
  std::map<int, int> openFiles_;                       // fd -> inode
  std::map<int, std::string> openPaths_;               // fd -> path it was opened with
  std::map<int, bool> appending_;                      // fd -> opened with O_APPEND
};

}  // namespace engine
