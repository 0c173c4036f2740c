#pragma once
// Haptic pulses for game code: a controller's rumble or the phone's
// vibrator, where there is one; nothing where not (headless runs, a desktop
// without a controller). The player's haptics setting switches it off.
//
//   engine::Haptics::Rumble(0.6f, 0.15f);   // strength 0..1, seconds
#include <optional>

namespace engine {

class Haptics {
 public:
  struct Pulse {
    float strength = 0;
    float seconds = 0;
  };

  static void Rumble(float strength, float seconds);
  static void SetEnabled(bool enabled);
  static bool Enabled();

  // The last pulse asked for while enabled, whether a device played it or
  // not, and how many there were (tests, diagnostics).
  static std::optional<Pulse> LastPulse();
  static int PulseCount();
  static void ResetRecord();
};

}  // namespace engine
