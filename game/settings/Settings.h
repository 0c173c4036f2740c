#pragma once
// The player's settings: sound and music volumes and haptics, kept in the
// persistent data directory as settings.json:
//
//   {"soundVolume":0.8,"musicVolume":0.6,"haptics":true,"look":"SunsetPaint"}
//
// "look" is the racer's look chosen in the garage, kept only once one is
// chosen; a name the game does not know, or one not unlocked, leaves the
// racer in its own colours.
//
// Written the same safe way as the save (engine::SafeFile: a new file
// renamed over the old one, the previous good one kept as settings.json.bak).
// A damaged file (not JSON, a value of the wrong kind or out of 0..1) is set
// aside, never deleted, and the backup or the defaults are used, with a
// warning. Missing keys take their defaults; unknown keys are ignored.
#include <filesystem>
#include <optional>
#include <string>

struct SettingsValues {
  float soundVolume = 0.8f;  // 0..1
  float musicVolume = 0.6f;  // 0..1
  bool haptics = true;
  std::string look;  // the garage's choice; "" for the racer's own colours
  friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

class Settings {
 public:
  static constexpr const char* fileName = "settings.json";
  static std::filesystem::path FilePath();

  // The values in use: read from the file on first use (and again when the
  // data directory changes).
  static const SettingsValues& Current();
  // Takes new values: applies them and writes the file. A disk that refuses
  // is a warning; the values still apply for this run.
  static void Set(const SettingsValues& values);
  // Sends the values in use to the sound mixer and the haptics switch.
  static void Apply();

  // The file as text, and back; nothing (with `problem` set) for damage.
  static std::string ToJson(const SettingsValues& values);
  static std::optional<SettingsValues> FromJson(const std::string& text, std::string& problem);
  // One read of the file, with the warnings a damaged one earns.
  static SettingsValues Load();

  // Forgets what was read (tests).
  static void Forget();
};
