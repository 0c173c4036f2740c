#include "engine/persist/TemporaryDataDirectory.h"

#include <cstdlib>
#include <string>

#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"

namespace engine {

TemporaryDataDirectory::TemporaryDataDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "racer-data-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw FileAccessError(pattern, "cannot create a temporary folder");
  // The game data goes one level below, so tests also see the folder being
  // created on first write.
  path_ = std::filesystem::path(pattern) / "data";
  previous_ = PersistentData::Override();
  PersistentData::SetDirectory(path_);
}

TemporaryDataDirectory::~TemporaryDataDirectory() {
  PersistentData::SetDirectory(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_.parent_path(), ignored);
}

}  // namespace engine
