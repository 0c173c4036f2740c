#include "game/replay/ReplayStore.h"

#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/SafeFile.h"

namespace {

engine::SafeFile File(const std::filesystem::path& path) {
  return engine::SafeFile(path, [](std::string_view bytes, std::string& problem) {
    try {
      DecodeReplay(bytes);
      return true;
    } catch (const ReplayError& e) {
      problem = e.what();
      return false;
    }
  });
}

std::optional<Replay> Load(const std::filesystem::path& path) {
  const engine::SafeFile::Loaded loaded = File(path).Load();
  using Source = engine::SafeFile::Loaded::Source;
  if (!loaded.problem.empty())
    engine::Log::Warningf("replay: {}{}", loaded.problem,
                          loaded.keptAside.empty() ? std::string() : ", kept as " + loaded.keptAside);
  if (loaded.source != Source::File && loaded.source != Source::Backup) return std::nullopt;
  try {
    return DecodeReplay(loaded.bytes);
  } catch (const ReplayError&) {
    return std::nullopt;
  }
}

void Save(const std::filesystem::path& path, const std::string& bytes) {
  try {
    File(path).Save(bytes);
  } catch (const engine::FileAccessError& e) {
    engine::Log::Warningf("replay not kept: {}", e.what());
  }
}

}  // namespace

std::filesystem::path ReplayStore::Directory() { return engine::PersistentData::Directory() / folder; }
std::filesystem::path ReplayStore::LastPath() { return Directory() / lastName; }
std::filesystem::path ReplayStore::BestPath(const std::string& level) { return Directory() / (level + "-best.replay"); }

void ReplayStore::Keep(const Replay& replay) {
  const std::string bytes = EncodeReplay(replay);
  if (bytes.size() > Replay::kMaxBytes || bytes.size() > engine::SafeFile::kMaxBytes) {
    engine::Log::Warningf("replay not kept: the race is too long to record ({} bytes)", bytes.size());
    return;
  }
  Save(LastPath(), bytes);
  const std::optional<Replay> best = Best(replay.level, replay.contentVersion);
  if (best && best->FinishSeconds() <= replay.FinishSeconds()) return;
  Save(BestPath(replay.level), bytes);
}

std::optional<Replay> ReplayStore::Best(const std::string& level, const std::string& contentVersion) {
  if (!engine::FileAccess::Exists(BestPath(level)) && !engine::FileAccess::Exists(BestPath(level).string() + ".bak"))
    return std::nullopt;
  std::optional<Replay> r = Load(BestPath(level));
  if (!r || r->contentVersion != contentVersion || r->level != level) return std::nullopt;
  return r;
}

Replay ReplayStore::ReadFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes;
  try {
    bytes = engine::FileAccess::ReadAll(path, Replay::kMaxBytes);
  } catch (const engine::FileAccessError& e) {
    throw ReplayError(e.what());
  }
  if (!bytes) throw ReplayError(path.string() + ": no such file");
  try {
    return DecodeReplay(*bytes);
  } catch (const ReplayError& e) {
    throw ReplayError(path.string() + ": " + e.what());
  }
}
