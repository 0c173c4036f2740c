#pragma once
// A small file that must never be lost or torn: the save game, the settings.
//
//   engine::SafeFile settings(dir / "settings.json", [](std::string_view bytes, std::string& problem) {
//     ...  // true when the bytes hold usable settings, else say why in `problem`
//   });
//   auto loaded = settings.Load();   // never throws for damage
//   settings.Save(text);             // FileAccessError when the disk refuses
//
// Writes replace the file whole (FileAccess::WriteAtomically): after a crash
// or a power cut at any point the file holds the old bytes or the new ones.
// Before each write the file's current good version becomes "<file>.bak"
// (a second name of it where the disk allows, else a copy); bytes the file
// holds already are not written again. A file the validator rejects (damaged, empty, not a regular
// file) is never overwritten or deleted: it is moved aside as
// "<file>.damaged-<UTC time>", and if it cannot be moved it stays in place and
// nothing is written over it.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SafeFile {
 public:
  using Validator = std::function<bool(std::string_view bytes, std::string& problem)>;
  static constexpr const char* backupSuffix = ".bak";
  static constexpr const char* damagedTag = ".damaged-";
  // Such files are small; anything larger is damage, not something to read whole.
  static constexpr std::size_t kMaxBytes = 1u << 20;

  SafeFile(std::filesystem::path path, Validator valid);

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path BackupPath() const { return path_.string() + backupSuffix; }

  struct Loaded {
    enum class Source {
      Missing,  // neither the file nor a usable backup: a first run
      File,     // the file itself
      Backup,   // the file was damaged or missing; `bytes` are the backup's
      Nothing,  // the file was damaged and there is no usable backup
    };
    Source source = Source::Missing;
    std::string bytes;      // of the file or the backup
    std::string problem;    // why the file itself was not used
    std::string keptAside;  // where the damaged file went; empty if it could not be moved
    std::string backupProblem;  // why the backup was not used, when it was looked at and exists
  };
  // Reads the file, and the backup when the file is missing or damaged; a
  // damaged file is moved aside. Writes nothing else.
  Loaded Load() const;

  // Writes `bytes` as the file: the current file, if good, becomes the backup
  // first (a damaged backup is moved aside, not overwritten); a damaged
  // current file is moved aside. Throws FileAccessError when the write fails
  // (the file then holds what it held) or when a damaged file cannot be moved
  // aside (it is not overwritten). When the good file holds `bytes`
  // already and the backup is good, nothing is written.
  void Save(std::string_view bytes) const;

  // Deletes the file, its backup and a temporary file left by a crash.
  void Remove() const;

 private:
  enum class State { Missing, Good, Damaged };
  State Examine(const std::filesystem::path& path, std::string& bytes, std::string& problem) const;
  static std::string MoveAsideOrExplain(const std::filesystem::path& path, std::string& why);

  std::filesystem::path path_;
  Validator valid_;
};

}  // namespace engine
