#include "game/settings/Settings.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/SafeFile.h"
#include "engine/platform/Haptics.h"

namespace {

struct Cache {
  std::optional<SettingsValues> values;
  std::filesystem::path directory;
  std::optional<engine::RenderScale> renderScale;  // from the command line
};
Cache& TheCache() {
  static Cache c;
  return c;
}

// The check is the full FromJson, so valid JSON with a volume of 1.2 counts as damaged just as
// broken text does. It is built per call because the path follows the data directory.
engine::SafeFile File() {
  return engine::SafeFile(Settings::FilePath(), [](std::string_view bytes, std::string& problem) {
    return Settings::FromJson(std::string(bytes), problem).has_value();
  });
}

}  // namespace

std::filesystem::path Settings::FilePath() { return engine::PersistentData::Directory() / fileName; }

std::string Settings::ToJson(const SettingsValues& v) {
  engine::OrderedJson json;
  // Two decimals are all a slider can show; they keep the file readable.
  json["soundVolume"] = std::round(static_cast<double>(v.soundVolume) * 100.0) / 100.0;
  json["musicVolume"] = std::round(static_cast<double>(v.musicVolume) * 100.0) / 100.0;
  json["haptics"] = v.haptics;
  if (!v.look.empty()) json["look"] = v.look;
  if (v.graphics != Graphics::Auto) json["graphics"] = GraphicsName(v.graphics);
  if (!v.ghost) json["ghost"] = false;
  return engine::ToCompactJson(json);
}

std::optional<SettingsValues> Settings::FromJson(const std::string& text, std::string& problem) {
  try {
    // No source name: the safe file puts the path in front of whatever is wrong.
    const nlohmann::json json = engine::JsonRecordReader::Parse(text, "");
    if (!json.is_object()) {
      problem = "not a JSON object";
      return std::nullopt;
    }
    SettingsValues v;
    auto volume = [&](const char* key, float& out) {
      auto it = json.find(key);
      if (it == json.end() || it->is_null()) return true;
      if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 1.0)) {
        problem = std::string("'") + key + "' must be a number from 0 to 1";
        return false;
      }
      out = it->get<float>();
      return true;
    };
    if (!volume("soundVolume", v.soundVolume) || !volume("musicVolume", v.musicVolume)) return std::nullopt;
    for (auto [key, out] : {std::pair{"haptics", &v.haptics}, std::pair{"ghost", &v.ghost}}) {
      auto it = json.find(key);
      if (it == json.end() || it->is_null()) continue;
      if (!it->is_boolean()) {
        problem = std::string("'") + key + "' must be true or false";
        return std::nullopt;
      }
      *out = it->get<bool>();
    }
    if (auto it = json.find("look"); it != json.end() && !it->is_null()) {
      if (!it->is_string()) {
        problem = "'look' must be the name of a look";
        return std::nullopt;
      }
      v.look = it->get<std::string>();
    }
    if (auto it = json.find("graphics"); it != json.end() && !it->is_null()) {
      bool known = false;
      for (Graphics g : {Graphics::Auto, Graphics::Sharp, Graphics::Fast})
        if (it->is_string() && it->get<std::string>() == GraphicsName(g)) {
          v.graphics = g;
          known = true;
        }
      if (!known) {
        problem = "'graphics' must be \"auto\", \"sharp\" or \"fast\"";
        return std::nullopt;
      }
    }
    return v;
  } catch (const engine::DataFormatError& e) {
    problem = e.what();
    return std::nullopt;
  }
}

SettingsValues Settings::Load() {
  const engine::SafeFile::Loaded loaded = File().Load();
  using Source = engine::SafeFile::Loaded::Source;
  std::string ignored;
  auto aside = [&] { return loaded.keptAside.empty() ? std::string() : ", kept as " + loaded.keptAside; };
  switch (loaded.source) {
    case Source::Missing: return {};
    case Source::File: return FromJson(loaded.bytes, ignored).value_or(SettingsValues{});
    case Source::Backup:
      if (!loaded.problem.empty())
        engine::Log::Warningf("settings: {}{}; using the backup", loaded.problem, aside());
      return FromJson(loaded.bytes, ignored).value_or(SettingsValues{});
    // Leaves the switch for the warning below; the other cases have returned by then.
    case Source::Nothing: break;
  }
  engine::Log::Warningf("settings: {}{}; using the defaults", loaded.problem, aside());
  return {};
}

// The reference points into the cache, so a later Set changes what it shows and Forget ends its
// life; copy the values to keep them.
const SettingsValues& Settings::Current() {
  Cache& c = TheCache();
  const std::filesystem::path dir = engine::PersistentData::Directory();
  if (!c.values || c.directory != dir) {
    c.directory = dir;
    c.values = Load();
  }
  return *c.values;
}

void Settings::Set(const SettingsValues& values) {
  Current();  // so a later first read does not replace these
  Cache& c = TheCache();
  // Compared before the assignment below, which would make the two equal.
  const bool changed = *c.values != values;
  c.values = values;
  Apply();
  // Unchanged values are still written when there is no file yet, so the first Set creates one
  // even with the defaults.
  if (!changed && engine::FileAccess::Exists(FilePath())) return;
  try {
    File().Save(ToJson(values));
  } catch (const engine::FileAccessError& e) {
    engine::Log::Warningf("settings not saved: {}", e.what());
  }
}

void Settings::Apply() {
  const SettingsValues& v = Current();
  engine::Audio::SetSoundVolume(v.soundVolume);
  engine::Audio::SetMusicVolume(v.musicVolume);
  engine::Haptics::SetEnabled(v.haptics);
  if (engine::RenderSystem* rs = engine::RenderSystem::Current())
    rs->SetRenderScale(TheCache().renderScale.value_or(RenderScaleFor(v.graphics)));
}

engine::RenderScale Settings::RenderScaleFor(Graphics graphics) {
  switch (graphics) {
    case Graphics::Sharp: return engine::RenderScale::Fixed(1.0f);
    // About half the pixels.
    case Graphics::Fast: return engine::RenderScale::Fixed(0.7f);
    case Graphics::Auto: break;
  }
  return engine::RenderScale::Auto();
}

void Settings::OverrideRenderScale(std::optional<engine::RenderScale> scale) {
  TheCache().renderScale = scale;
  Apply();
}

const char* Settings::GraphicsName(Graphics graphics) {
  switch (graphics) {
    case Graphics::Sharp: return "sharp";
    case Graphics::Fast: return "fast";
    case Graphics::Auto: break;
  }
  return "auto";
}

const char* Settings::GraphicsLabel(Graphics graphics) {
  switch (graphics) {
    case Graphics::Sharp: return "Sharp";
    case Graphics::Fast: return "Fast";
    case Graphics::Auto: break;
  }
  return "Auto";
}

// Drops the cache alone: the file stays, and the mixer and haptics keep what they were last given
// until the next Apply.
void Settings::Forget() { TheCache() = {}; }
