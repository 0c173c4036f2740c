#pragma once
// For tests and tools: a fresh, empty persistent data directory under the
// system's temporary folder for as long as this object lives. The previous
// directory setting comes back when it dies, and the folder is removed.
#include <filesystem>

namespace engine {

class TemporaryDataDirectory {
 public:
  TemporaryDataDirectory();
  ~TemporaryDataDirectory();
  TemporaryDataDirectory(const TemporaryDataDirectory&) = delete;
  TemporaryDataDirectory& operator=(const TemporaryDataDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace engine
