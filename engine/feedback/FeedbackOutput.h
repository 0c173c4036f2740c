#pragma once
// Where feedback's sound and haptic steps go: the one seam between the
// feedback package and the device. The default sends them to the platform's
// sound bank and rumble (engine::Audio, engine::Haptics); tests put a
// recorder in its place.
#include <string>

namespace engine {

class FeedbackOutput {
 public:
  virtual ~FeedbackOutput() = default;
  // A named sound, once; volume 0..1.
  virtual void PlaySound(const std::string& name, float volume);
  // A rumble of `strength` 0..1 for `seconds`; nothing where the device has none.
  virtual void Rumble(float strength, float seconds);
};

}  // namespace engine
