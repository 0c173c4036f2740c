#pragma once
// The player's settings: sound and music volumes and haptics, kept in the
// persistent data directory as settings.json:
//
//   {"soundVolume":0.8,"musicVolume":0.6,"haptics":true,"look":"SunsetPaint","graphics":"fast","ghost":false}
//
// "look" is the racer's look chosen in the garage, kept only once one is
// chosen; a name the game does not know, or one not unlocked, leaves the
// racer in its own colours. "ghost" switches the ghost of the best run on
// a level on or off.
//
// "graphics" is how the 3D scene is drawn, kept only when it is not "auto":
// "auto" (a smaller picture while frames run late), "sharp" (always the
// window's full resolution) or "fast" (always a smaller one). The UI is
// sharp in every case.
//
// Written the same safe way as the save (engine::SafeFile: a new file
// renamed over the old one, the previous good one kept as settings.json.bak).
// A damaged file (not JSON, a value of the wrong kind or out of 0..1) is set
// aside, never deleted, and the backup or the defaults are used, with a
// warning. Missing keys take their defaults; unknown keys are ignored.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/RenderSystem.h"

enum class Graphics { Auto, Sharp, Fast };

struct SettingsValues {
  float soundVolume = 0.8f;  // 0..1
  float musicVolume = 0.6f;  // 0..1
  bool haptics = true;
  std::string look;  // the garage's choice; "" for the racer's own colours
  Graphics graphics = Graphics::Auto;
  bool ghost = true;  // the ghost of the best run drives along on a level finished before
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
  // Sends the values in use to the sound mixer, the haptics switch and the
  // open renderer.
  static void Apply();

  // The scene's resolution each choice stands for.
  static engine::RenderScale RenderScaleFor(Graphics graphics);
  // A render scale asked for on the command line: it wins over the saved
  // choice for this run (nothing: the choice again).
  static void OverrideRenderScale(std::optional<engine::RenderScale> scale);
  // The choice's name in the file ("auto", "sharp", "fast") and on screen
  // ("Auto", "Sharp", "Fast").
  static const char* GraphicsName(Graphics graphics);
  static const char* GraphicsLabel(Graphics graphics);

  // The file as text, and back; nothing (with `problem` set) for damage.
  static std::string ToJson(const SettingsValues& values);
  static std::optional<SettingsValues> FromJson(const std::string& text, std::string& problem);
  // One read of the file, with the warnings a damaged one earns.
  static SettingsValues Load();

  // Forgets what was read, and any override (tests).
  static void Forget();
};
