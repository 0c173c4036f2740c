#include "game/levels/SaveGameSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameLoaded.h"

RACER_REGISTER_COMPONENT(SaveGameSystem);

namespace {

// A failing disk is said once, not after every race; a save that works again
// is said too. Across main-scene reloads, so not a member; by file, so a
// data folder given anew is a fresh start.
std::string g_failingSave;
// The record that could not be written. The main scene is loaded again after
// every race and reads the file again: while the disk refuses, the file is
// behind, and the next main scene starts from this instead, so the session
// keeps its progress.
SaveFileData g_unsaved;

bool Bin() { return !engine::Application::IsDevelopmentBuild(); }
std::string OwnPath() { return Bin() ? SaveGameSystem::BinFilePath() : SaveGameSystem::JsonFilePath(); }

std::shared_ptr<SaveFileData> Parse(const std::string& bytes) {
  // The safe file has checked the bytes already.
  const std::string text = Bin() ? engine::nrbf::ReadStringStream(bytes).value_or("") : bytes;
  return Persistent::JsonToData(text);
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

SaveFileData SaveGameSystem::ReadRecord() {
  using Source = engine::SafeFile::Loaded::Source;
  const engine::SafeFile file = Persistent::SaveFile(OwnPath(), Bin());
  const engine::SafeFile::Loaded loaded = file.Load();
  if (loaded.source == Source::File) return *Parse(loaded.bytes);
  if (loaded.source == Source::Missing) return SaveFileData{};  // first run

  const SaveFileData record = loaded.source == Source::Backup ? *Parse(loaded.bytes) : SaveFileData{};
  const std::string kept = !loaded.keptAside.empty() ? "it was kept as " + loaded.keptAside
                           : engine::FileAccess::Exists(file.Path()) ? "it was left in place and will not be overwritten"
                                                                      : "";
  const std::string next = loaded.source == Source::Backup ? "continuing from the backup " + file.BackupPath().string()
                           : loaded.backupProblem.empty()  ? "starting afresh"
                                                           : "the backup is damaged too (" + loaded.backupProblem +
                                                                 "); starting afresh";
  engine::Log::Warningf("Save file could not be read ({}); {}{}.", loaded.problem, kept.empty() ? "" : kept + "; ",
                        next);

  // Put a good file back in place at once, or a start without a save in
  // between would find no file and begin from stage 0.
  try {
    WriteRecord(record);
  } catch (const engine::FileAccessError& e) {
    engine::Log::Warningf("Recovered save could not be written: {}", e.what());
  }
  return record;
}

void SaveGameSystem::WriteRecord(const SaveFileData& record) {
  if (Bin())
    Persistent::SaveBin(record, BinFilePath());
  else
    Persistent::SaveJson(record, JsonFilePath());
}

void SaveGameSystem::SaveInstance() {
  try {
    WriteRecord(*data);
  } catch (const engine::FileAccessError& e) {
    if (g_failingSave != OwnPath())
      engine::Log::Warningf("Progress could not be saved ({}); playing on, the last good save is kept", e.what());
    g_failingSave = OwnPath();
    g_unsaved = *data;
    return;
  }
  if (g_failingSave == OwnPath()) engine::Log::Info("Progress is being saved again");
  g_failingSave.clear();
}

void SaveGameSystem::LoadInstance() {
  if (g_failingSave == OwnPath()) {
    data = std::make_shared<SaveFileData>(g_unsaved);
    SaveInstance();  // the disk may take it now
    return;
  }
  data = std::make_shared<SaveFileData>(ReadRecord());
}

void SaveGameSystem::ResetInstance() {
  // A backup left behind would bring the old progress back after the next
  // damaged file.
  Persistent::SaveFile(JsonFilePath(), false).Remove();
  Persistent::SaveFile(BinFilePath(), true).Remove();
  LoadInstance();
}
