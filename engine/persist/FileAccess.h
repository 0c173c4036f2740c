#pragma once
// File access for the persistence layer. Failures raise FileAccessError
// naming the file and the system's reason.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class FileAccess {
 public:
  static bool Exists(const std::filesystem::path& path);
  // The whole file, or nothing if it does not exist.
  static std::optional<std::string> ReadAll(const std::filesystem::path& path);
  // Replaces the file whole, never leaving a torn one: the bytes go to a
  // temporary file in the same folder, are flushed to the disk, and the
  // temporary file is renamed over `path`. Creates the folder if needed.
  static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);
  // Appends at the end of the file (created if missing, folder too); the bytes
  // have reached the operating system when this returns.
  static void Append(const std::filesystem::path& path, std::string_view bytes);
  // True if a file was removed; a missing file is not an error.
  static bool Remove(const std::filesystem::path& path);
  // Renames the file to "<path><tag>", or "<path><tag>-2" and so on if that is
  // taken, and returns the new path.
  static std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& tag);
  static void CreateDirectories(const std::filesystem::path& directory);
  static std::string TemporaryPathFor(const std::filesystem::path& path);
};

}  // namespace engine
