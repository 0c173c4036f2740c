#pragma once
// Plays a named sound each time its object becomes active (a spawned effect,
// a pickup's burst, a shown screen), so templates carry their own sound:
//
//   {"type": "SoundOnEnable", "sound": "coin", "volume": 0.8, "pitch": 1.1}
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class SoundOnEnable : public Component {
 public:
  std::string sound;          // a name in the sound bank
  float volume = 1.0f;        // 0..1, before the player's sound volume
  float pitch = 1.0f;         // playback speed: 2 is an octave up
  float pitchVariation = 0;   // each play picks a pitch up to this much either side (0.05: 5%)

  void OnEnable() override;

  static void Describe(TypeBuilder<SoundOnEnable>& t);

 private:
  unsigned variation_ = 0;
};

}  // namespace engine
