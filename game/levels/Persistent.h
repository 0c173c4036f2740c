#pragma once
// All save-file work: the record as compact JSON text, stored either as a
// plain text file or as the single string of an [MS-NRBF] record stream.
//
// Writers go through engine::SafeFile: the file is replaced whole (a save is
// never torn), the previous good file is kept as "<path>.bak", and a damaged
// file is moved aside, never overwritten.
//
// Readers of the plain operations follow the lenient rules of the format
// (missing or empty file: no record; a stream whose root is not a string: no
// text). Damage (text that is not JSON, wrong-typed values, a broken stream)
// raises engine::DataFormatError; an unreadable file raises
// engine::FileAccessError. ReadSaveFile sorts all of these into one answer.
#include <memory>
#include <optional>
#include <string>

#include "engine/persist/SafeFile.h"
#include "game/levels/SaveFileData.h"

class Persistent {
 public:
  static constexpr const char* binExtension = ".bin";
  static constexpr const char* jsonExtension = ".json";
  static constexpr const char* backupSuffix = engine::SafeFile::backupSuffix;

  // {"currentStage":3,"walletData":[12,0]}; a record without wallet data has
  // no "walletData" key.
  static std::string DataToJson(const SaveFileData& data);
  // Absent or empty text: no record (null). JSON null: a fresh record.
  static std::shared_ptr<SaveFileData> JsonToData(const std::optional<std::string>& json);

  static void JsonToJsonFile(const std::string& json, const std::string& path);
  // The empty string when the file does not exist.
  static std::string JsonFileToJson(const std::string& path);
  static void JsonToBinFile(const std::string& json, const std::string& path);
  // The empty string when the file does not exist or is empty; absent when
  // the stream's root object is not a string.
  static std::optional<std::string> BinFileToJson(const std::string& path);

  static void SaveJson(const SaveFileData& data, const std::string& filePath);
  static void SaveBin(const SaveFileData& data, const std::string& filePath);
  static std::shared_ptr<SaveFileData> LoadJsonFile(const std::string& filePath);
  static std::shared_ptr<SaveFileData> LoadBinFile(const std::string& filePath);
  // By the extension, compared exactly: ".bin" or ".json"; anything else
  // fails with engine::ArgumentError("File extension must be .json or .bin.",
  // "filePath") before anything is read.
  static std::shared_ptr<SaveFileData> LoadFile(const std::string& filePath);
  // A missing file is not an error.
  static void RemoveFile(const std::string& filePath);

  // One read of a save file (by its extension) that never throws for bad
  // content. Only a record is Loaded: an empty or blank file or a JSON null,
  // fresh records under the lenient rules above, is Damaged as a save file.
  struct ReadResult {
    enum class Status { Missing, Loaded, Damaged };
    Status status = Status::Missing;
    std::shared_ptr<SaveFileData> record;  // set when Loaded
    std::string problem;                   // set when Damaged
  };
  // By the extension, as LoadFile; or of the given kind whatever the name
  // (backups, files kept aside).
  static ReadResult ReadSaveFile(const std::string& filePath);
  static ReadResult ReadSaveFile(const std::string& filePath, bool bin);
  // A save file's bytes, as ReadSaveFile reads them (tools, fuzzing).
  static ReadResult ReadSaveBytes(std::string_view bytes, bool bin, const std::string& source = "save file");
  // The save file at `filePath` (of the given kind) with its backup and its
  // rules for damage: what the writers above and the save-game system use.
  static engine::SafeFile SaveFile(const std::string& filePath, bool bin);

 private:
  static constexpr const char* extensionException = "File extension must be .json or .bin.";
};
