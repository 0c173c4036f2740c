#include "engine/persist/SafeFile.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"

namespace engine {
namespace {

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

SafeFile::SafeFile(std::filesystem::path path, Validator valid) : path_(std::move(path)), valid_(std::move(valid)) {}

// `bytes` is filled even when the validator refuses it, so use it for Good alone. For Missing,
// `problem` stays untouched.
SafeFile::State SafeFile::Examine(const std::filesystem::path& path, std::string& bytes, std::string& problem) const {
  try {
    std::optional<std::string> read = FileAccess::ReadAll(path, kMaxBytes);
    if (!read) return State::Missing;
    bytes = std::move(*read);
  } catch (const FileAccessError& e) {
    // A file that cannot be read counts as damaged, not missing, so Save will not write over it.
    problem = e.what();
    return State::Damaged;
  }
  std::string why;
  if (valid_(bytes, why)) return State::Good;
  problem = path.string() + ": " + (why.empty() ? std::string("not usable") : why);
  return State::Damaged;
}

// An empty result means the move failed, and `why` then says so.
std::string SafeFile::MoveAsideOrExplain(const std::filesystem::path& path, std::string& why) {
  try {
    return FileAccess::MoveAside(path, damagedTag + UtcStamp()).string();
  } catch (const FileAccessError& e) {
    why = e.what();
    return {};
  }
}

SafeFile::Loaded SafeFile::Load() const {
  Loaded out;
  std::string bytes, problem;
  const State file = Examine(path_, bytes, problem);
  if (file == State::Good) {
    out.source = Loaded::Source::File;
    out.bytes = std::move(bytes);
    return out;
  }
  if (file == State::Damaged) {
    out.problem = problem;
    std::string why;
    out.keptAside = MoveAsideOrExplain(path_, why);
    if (out.keptAside.empty()) Log::Warningf("Damaged file could not be moved aside: {}", why);
  } else {
    // No file but a backup: a crash between keeping a damaged file aside and
    // writing its replacement, or a file deleted by hand. The backup is the
    // last good state; starting afresh would throw it away.
    out.problem = path_.string() + ": missing";
  }

  std::string backupBytes, backupProblem;
  // A damaged backup is just reported here; Save is what moves it aside.
  const State backup = Examine(BackupPath(), backupBytes, backupProblem);
  if (backup == State::Good) {
    out.source = Loaded::Source::Backup;
    out.bytes = std::move(backupBytes);
    return out;
  }
  out.backupProblem = backupProblem;
  // Missing covers a damaged backup without a main file too, and backupProblem then tells the two
  // cases apart.
  out.source = file == State::Missing ? Loaded::Source::Missing : Loaded::Source::Nothing;
  if (file == State::Missing) out.problem.clear();
  return out;
}

void SafeFile::Save(std::string_view bytes) const {
  std::string current, problem;
  const State file = Examine(path_, current, problem);
  // Already on the disk: writing it again would only turn the backup into
  // a second copy of the same save. Unless there is no good backup: then
  // the file gets one as at any save, should it be damaged later.
  if (file == State::Good && current == bytes) {
    std::string old, oldProblem;
    if (Examine(BackupPath(), old, oldProblem) == State::Good) return;
  }
  if (file == State::Damaged) {
    std::string why;
    const std::string aside = MoveAsideOrExplain(path_, why);
    if (aside.empty())
      throw FileAccessError(path_.string(), "damaged (" + problem + ") and cannot be moved aside (" + why +
                                                "), so it is not overwritten");
    Log::Warningf("Damaged file kept as {} ({})", aside, problem);
  }
  // The backup matters less than the file: a backup that cannot be kept
  // costs a warning (once the file itself is written; if that fails too, the
  // caller hears of it), never the save.
  std::string backupFailure;
  if (file == State::Good) {
    std::string old, oldProblem;
    const State backup = Examine(BackupPath(), old, oldProblem);
    std::string why;
    if (backup == State::Damaged && MoveAsideOrExplain(BackupPath(), why).empty()) {
      backupFailure = "the damaged backup " + BackupPath().string() + " cannot be moved aside (" + why + ")";
    } else if (backup != State::Good || old != current) {
      try {
        // The good file's bytes are on the disk already: the backup takes
        // them by a second name, and the write below syncs the folder for
        // both. Written out where the disk has no second names.
        if (!FileAccess::LinkAtomically(path_, BackupPath())) FileAccess::WriteAtomically(BackupPath(), current);
      } catch (const FileAccessError& e) {
        backupFailure = e.what();
      }
    }
  }
  FileAccess::WriteAtomically(path_, bytes);
  if (!backupFailure.empty()) Log::Warningf("Backup not written: {}", backupFailure);
}

// Files moved aside as damaged stay on disk.
void SafeFile::Remove() const {
  FileAccess::Remove(path_);
  FileAccess::Remove(BackupPath());
  FileAccess::Remove(FileAccess::TemporaryPathFor(path_));
}

}  // namespace engine
