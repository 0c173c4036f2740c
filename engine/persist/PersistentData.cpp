#include "engine/persist/PersistentData.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/Application.h"

namespace engine {
namespace {
std::filesystem::path g_override;

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service account, a stripped environment): ask the user database.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return std::filesystem::current_path();
}
}  // namespace

std::filesystem::path PersistentData::DefaultDirectory() {
  // A relative XDG_DATA_HOME is invalid and must be ignored, or the save would
  // move with the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / Application::ProductName();
  return HomeDirectory() / ".local" / "share" / Application::ProductName();
}

std::filesystem::path PersistentData::Directory() {
  return g_override.empty() ? DefaultDirectory() : g_override;
}

const std::filesystem::path& PersistentData::Override() { return g_override; }

void PersistentData::SetDirectory(const std::filesystem::path& directory) {
  g_override = directory.empty() ? std::filesystem::path() : std::filesystem::absolute(directory);
}

}  // namespace engine
