#include "game/levels/SaveGameSystem.h"

#include <ctime>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameLoaded.h"

RACER_REGISTER_COMPONENT(SaveGameSystem);

namespace {

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Moves a damaged save out of the way, so that the next save does not
// overwrite what a player or a developer may still want to recover.
std::string KeepAside(const std::string& path) {
  try {
    return engine::FileAccess::MoveAside(path, ".damaged-" + UtcStamp()).string();
  } catch (const engine::FileAccessError& e) {
    engine::Log::Warningf("Damaged save file could not be moved aside: {}", e.what());
    return {};
  }
}

}  // namespace

void SaveGameSystem::Describe(engine::TypeBuilder<SaveGameSystem>& t) {
  t.Method("Save", &SaveGameSystem::SaveInstance);
  t.Method("Load", &SaveGameSystem::LoadInstance);
  t.Method("Reset", &SaveGameSystem::ResetInstance);
}

void SaveGameSystem::Save() { Instance().SaveInstance(); }
void SaveGameSystem::Load() { Instance().LoadInstance(); }
void SaveGameSystem::Reset() { Instance().ResetInstance(); }
SaveFileData& SaveGameSystem::Data() { return *Instance().data; }

std::string SaveGameSystem::BinFileName() { return std::string(fileName) + Persistent::binExtension; }
std::string SaveGameSystem::JsonFileName() { return std::string(fileName) + Persistent::jsonExtension; }
std::string SaveGameSystem::Directory() { return (engine::PersistentData::Directory() / subPath).string(); }
std::string SaveGameSystem::BinFilePath() { return (std::filesystem::path(Directory()) / BinFileName()).string(); }
std::string SaveGameSystem::JsonFilePath() { return (std::filesystem::path(Directory()) / JsonFileName()).string(); }

void SaveGameSystem::OnStart() {
  LoadInstance();
  EventBus::Send(std::make_shared<SaveGameLoaded>(data));
}

void SaveGameSystem::SaveInstance() {
  if (engine::Application::IsDevelopmentBuild())
    Persistent::SaveJson(*data, JsonFilePath());
  else
    Persistent::SaveBin(*data, BinFilePath());
}

void SaveGameSystem::LoadInstance() {
  const bool bin = !engine::Application::IsDevelopmentBuild();
  const std::string path = bin ? BinFilePath() : JsonFilePath();
  using Status = Persistent::ReadResult::Status;
  Persistent::ReadResult read = Persistent::ReadSaveFile(path, bin);
  if (read.status != Status::Damaged) {
    // Missing (first run) or empty: a fresh record.
    data = read.record ? read.record : std::make_shared<SaveFileData>();
    return;
  }

  const std::string aside = KeepAside(path);
  const std::string backupPath = path + Persistent::backupSuffix;
  Persistent::ReadResult backup = Persistent::ReadSaveFile(backupPath, bin);
  const bool fromBackup = backup.status == Status::Loaded;
  data = fromBackup ? backup.record : std::make_shared<SaveFileData>();
  const std::string kept = aside.empty() ? "it was left in place" : "it was kept as " + aside;
  const std::string next = fromBackup                          ? "continuing from the backup " + backupPath
                           : backup.status == Status::Damaged ? "the backup is damaged too; starting afresh"
                                                              : "starting afresh";
  engine::Log::Warningf("Save file could not be read ({}); {}; {}.", read.problem, kept, next);

  // Put a good file back in place at once, or a start without a save in
  // between would find no file and begin from stage 0.
  if (aside.empty()) return;
  try {
    SaveInstance();
  } catch (const engine::FileAccessError& e) {
    engine::Log::Warningf("Recovered save could not be written: {}", e.what());
  }
}

void SaveGameSystem::ResetInstance() {
  Persistent::RemoveFile(JsonFilePath());
  Persistent::RemoveFile(BinFilePath());
  // A backup left behind would bring the old progress back after the next
  // damaged file.
  for (const std::string& path : {JsonFilePath(), BinFilePath()}) {
    Persistent::RemoveFile(path + Persistent::backupSuffix);
    Persistent::RemoveFile(engine::FileAccess::TemporaryPathFor(path));
  }
  LoadInstance();
}
