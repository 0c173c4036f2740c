#pragma once
// Owns the save record. Before its first frame it reads the save file of the
// build's kind (development builds: Persistent/data.json, others:
// Persistent/data.bin in the persistent data directory) and announces the
// record with SaveGameLoaded. Other components edit Data() in place and call
// Save().
//
// A save file that exists but holds no record (damaged, empty, blank, a
// JSON null, not a regular file) is moved aside as "<file>.damaged-<UTC
// time>" (never deleted) with a warning; the load then ends with the
// backup's record if that reads, else a fresh record, and the message is sent
// as usual. A save that cannot be written (a full disk, a read-only folder)
// costs one warning and the game plays on; the last good save stays on the
// disk, and later main scenes of the session go on from the unsaved record.
//
// Tests that load or save hold an engine::TemporaryDataDirectory
// (engine/persist/TemporaryDataDirectory.h), so that they neither read nor
// change the player's own save.
#include <memory>
#include <string>

#include "engine/core/Registry.h"
#include "game/foundations/views/Singleton.h"
#include "game/levels/SaveFileData.h"

class SaveGameSystem : public Singleton<SaveGameSystem> {
 public:
  static constexpr const char* fileName = "data";
  static constexpr const char* subPath = "Persistent";

  // All four fail with the singleton's not-found error when no SaveGameSystem
  // is loaded.
  static void Save();
  static void Load();   // reads the file again; sends nothing (only the start does)
  static void Reset();  // deletes both save files (and their backups); sends nothing
  static SaveFileData& Data();

  // Where the files are, for tools and tests.
  static std::string Directory();
  static std::string BinFilePath();
  static std::string JsonFilePath();

  // The build's save file read as a start reads it, without a scene: damage
  // is kept aside and the backup used, with warnings, and a recovered record
  // is written back. Never throws for damage.
  static SaveFileData ReadRecord();
  // Writes the build's save file; FileAccessError when the disk refuses.
  static void WriteRecord(const SaveFileData& record);

  static void Describe(engine::TypeBuilder<SaveGameSystem>& t);

 void OnStart() override;

 private:
  static std::string BinFileName();
  static std::string JsonFileName();

  void SaveInstance();
  void LoadInstance();
  void ResetInstance();

  std::shared_ptr<SaveFileData> data = std::make_shared<SaveFileData>();
};
