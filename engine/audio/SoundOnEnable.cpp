#include "engine/audio/SoundOnEnable.h"

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"

namespace engine {

void SoundOnEnable::OnEnable() {
  if (!Application::IsPlaying() || sound.empty()) return;
  float p = pitch;
  if (pitchVariation > 0) {
    // Its own little sequence, not the game's seeded numbers: sound never
    // changes how a race plays.
    variation_ = variation_ * 1664525u + 1013904223u + static_cast<unsigned>(Id().index);
    const float u = static_cast<float>(variation_ >> 8) / static_cast<float>(1u << 24);
    p *= 1.0f + pitchVariation * (2.0f * u - 1.0f);
  }
  Audio::PlayOneShot(sound, volume, p);
}

void SoundOnEnable::Describe(TypeBuilder<SoundOnEnable>& t) {
  t.Field("sound", &SoundOnEnable::sound)
      .Field("volume", &SoundOnEnable::volume)
      .Field("pitch", &SoundOnEnable::pitch)
      .Field("pitchVariation", &SoundOnEnable::pitchVariation);
}

RACER_REGISTER_COMPONENT(SoundOnEnable);

}  // namespace engine
