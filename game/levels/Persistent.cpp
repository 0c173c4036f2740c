#include "game/levels/Persistent.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/PersistErrors.h"

namespace {

// The extension as the file name shows it: from the last dot of the last path
// element, so ".json" alone is a name with the extension ".json".
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Null or blank text: no record. Otherwise the record, or DataFormatError.
std::shared_ptr<SaveFileData> ParseRecord(const std::string& text, const std::string& source) {
  if (IsBlank(text)) return nullptr;
  const nlohmann::json json = engine::JsonRecordReader::Parse(text, source);
  auto record = std::make_shared<SaveFileData>();
  if (json.is_null()) return record;
  const engine::JsonRecordReader reader(json, source);
  record->currentStage = reader.Int32("currentStage").value_or(0);
  record->walletData = reader.Int32Array("walletData");
  return record;
}

// The save-file text inside `bytes`, by the kind of `path`; nothing when a
// stream's root is not a string. DataFormatError for damage.
std::optional<std::string> TextOf(const std::string& bytes, bool bin, const std::string& path) {
  if (!bin) return bytes;
  return engine::nrbf::ReadStringStream(bytes, path);
}

}  // namespace

std::string Persistent::DataToJson(const SaveFileData& data) {
  engine::OrderedJson json;
  json["currentStage"] = data.currentStage;
  if (data.walletData) json["walletData"] = *data.walletData;
  return engine::ToCompactJson(json);
}

std::shared_ptr<SaveFileData> Persistent::JsonToData(const std::optional<std::string>& json) {
  if (!json || json->empty()) return nullptr;
  auto record = ParseRecord(*json, "save record");
  return record ? record : std::make_shared<SaveFileData>();
}

void Persistent::JsonToJsonFile(const std::string& json, const std::string& path) {
  KeepBackup(path);
  engine::FileAccess::WriteAtomically(path, json);
}

std::string Persistent::JsonFileToJson(const std::string& path) {
  return engine::FileAccess::ReadAll(path).value_or(std::string());
}

void Persistent::JsonToBinFile(const std::string& json, const std::string& path) {
  KeepBackup(path);
  // The file is replaced whole, so no bytes of a longer earlier stream remain
  // behind the new end record.
  engine::FileAccess::WriteAtomically(path, engine::nrbf::WriteStringStream(json));
}

std::optional<std::string> Persistent::BinFileToJson(const std::string& path) {
  const auto bytes = engine::FileAccess::ReadAll(path);
  if (!bytes || bytes->empty()) return std::string();
  return engine::nrbf::ReadStringStream(*bytes, path);
}

void Persistent::SaveJson(const SaveFileData& data, const std::string& filePath) {
  JsonToJsonFile(DataToJson(data), filePath);
}

void Persistent::SaveBin(const SaveFileData& data, const std::string& filePath) {
  JsonToBinFile(DataToJson(data), filePath);
}

std::shared_ptr<SaveFileData> Persistent::LoadJsonFile(const std::string& filePath) {
  return JsonToData(JsonFileToJson(filePath));
}

std::shared_ptr<SaveFileData> Persistent::LoadBinFile(const std::string& filePath) {
  return JsonToData(BinFileToJson(filePath));
}

std::shared_ptr<SaveFileData> Persistent::LoadFile(const std::string& filePath) {
  const std::string extension = ExtensionOf(filePath);
  if (extension == binExtension) return LoadBinFile(filePath);
  if (extension == jsonExtension) return LoadJsonFile(filePath);
  throw engine::ArgumentError(extensionException, "filePath");
}

void Persistent::RemoveFile(const std::string& filePath) { engine::FileAccess::Remove(filePath); }

Persistent::ReadResult Persistent::ReadSaveFile(const std::string& filePath) {
  const std::string extension = ExtensionOf(filePath);
  if (extension != binExtension && extension != jsonExtension) throw engine::ArgumentError(extensionException, "filePath");
  return ReadSaveFile(filePath, extension == binExtension);
}

Persistent::ReadResult Persistent::ReadSaveFile(const std::string& filePath, bool bin) {
  ReadResult result;
  try {
    const auto bytes = engine::FileAccess::ReadAll(filePath);
    if (!bytes) return result;
    result.status = ReadResult::Status::Empty;
    if (bytes->empty()) return result;
    const auto text = TextOf(*bytes, bin, filePath);
    if (!text) {
      result.status = ReadResult::Status::Damaged;
      result.problem = filePath + ": the record stream's root object is not a string";
      return result;
    }
    result.record = ParseRecord(*text, filePath);
    if (result.record) result.status = ReadResult::Status::Loaded;
  } catch (const engine::DataFormatError& e) {
    result = {ReadResult::Status::Damaged, nullptr, e.what()};
  } catch (const engine::FileAccessError& e) {
    result = {ReadResult::Status::Damaged, nullptr, e.what()};
  }
  return result;
}

void Persistent::KeepBackup(const std::string& path) {
  // Only a file that reads back as a record is worth keeping; anything else
  // would replace a good backup with a bad one.
  try {
    const std::string extension = ExtensionOf(path);
    const bool bin = extension == binExtension;
    const auto bytes = engine::FileAccess::ReadAll(path);
    if (!bytes || bytes->empty()) return;
    const auto text = TextOf(*bytes, bin, path);
    // JSON null reads as a fresh record but holds no progress worth keeping.
    if (!text || !ParseRecord(*text, path) || !engine::JsonRecordReader::Parse(*text, path).is_object()) return;
    engine::FileAccess::WriteAtomically(path + backupSuffix, *bytes);
  } catch (const engine::DataFormatError&) {
    // Damaged: not a backup.
  } catch (const engine::FileAccessError& e) {
    // The save itself matters more than its backup.
    engine::Log::Warningf("Save backup not written: {}", e.what());
  }
}
