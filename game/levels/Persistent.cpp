#include "game/levels/Persistent.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/SafeFile.h"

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
std::optional<std::string> TextOf(std::string_view bytes, bool bin, const std::string& path) {
  if (!bin) return std::string(bytes);
  return engine::nrbf::ReadStringStream(bytes, path);
}

// The record in a save file's bytes, or why there is none. Only a JSON
// object is a record: an empty or blank file, or a JSON null, reads as a
// fresh record under the format's lenient rules, but as a save file it is
// damage, or a good backup would be replaced by nothing at the next save.
// `problem` does not repeat the file's name; callers put it in front.
std::shared_ptr<SaveFileData> RecordOf(std::string_view bytes, bool bin, std::string& problem) {
  try {
    if (bytes.empty()) {
      problem = "empty";
      return nullptr;
    }
    const auto text = TextOf(bytes, bin, "");
    if (!text) {
      problem = "the record stream's root object is not a string";
      return nullptr;
    }
    if (IsBlank(*text)) {
      problem = "no record in it";
      return nullptr;
    }
    if (engine::JsonRecordReader::Parse(*text, "").is_null()) {
      problem = "a null record";
      return nullptr;
    }
    return ParseRecord(*text, "");
  } catch (const engine::DataFormatError& e) {
    problem = e.what();
    return nullptr;
  }
}

engine::SafeFile SaveFileAt(const std::string& path, bool bin) {
  return engine::SafeFile(path, [bin](std::string_view bytes, std::string& problem) {
    return RecordOf(bytes, bin, problem) != nullptr;
  });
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

void Persistent::JsonToJsonFile(const std::string& json, const std::string& path) { SaveFileAt(path, false).Save(json); }

std::string Persistent::JsonFileToJson(const std::string& path) {
  return engine::FileAccess::ReadAll(path, engine::SafeFile::kMaxBytes).value_or(std::string());
}

void Persistent::JsonToBinFile(const std::string& json, const std::string& path) {
  // The file is replaced whole, so no bytes of a longer earlier stream remain
  // behind the new end record.
  SaveFileAt(path, true).Save(engine::nrbf::WriteStringStream(json));
}

std::optional<std::string> Persistent::BinFileToJson(const std::string& path) {
  const auto bytes = engine::FileAccess::ReadAll(path, engine::SafeFile::kMaxBytes);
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
  std::optional<std::string> bytes;
  try {
    bytes = engine::FileAccess::ReadAll(filePath, engine::SafeFile::kMaxBytes);
  } catch (const engine::FileAccessError& e) {
    return {ReadResult::Status::Damaged, nullptr, e.what()};
  }
  if (!bytes) return result;
  return ReadSaveBytes(*bytes, bin, filePath);
}

Persistent::ReadResult Persistent::ReadSaveBytes(std::string_view bytes, bool bin, const std::string& source) {
  ReadResult result;
  std::string problem;
  result.record = RecordOf(bytes, bin, problem);
  if (result.record) result.status = ReadResult::Status::Loaded;
  else result = {ReadResult::Status::Damaged, nullptr, source + ": " + problem};
  return result;
}

engine::SafeFile Persistent::SaveFile(const std::string& filePath, bool bin) { return SaveFileAt(filePath, bin); }
