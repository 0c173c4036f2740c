#pragma once
// Mixes playing voices into one stereo stream. The output device's thread
// calls Render; everything else comes from the main thread. One lock guards
// the voices: the main thread only holds it to add or change a voice, the
// device thread for one buffer (a few voices, well under a millisecond).
//
// Every change of level is a short ramp, never a jump, so pausing, muting,
// stopping and the per-frame volume of a looping voice do not click.
//
// The sum goes through a master limiter: no output sample is ever louder
// than kCeiling. A peak above it turns the whole mix down at once (both
// channels alike, so the picture does not shift), and the level comes back
// over kLimiterRelease seconds; below the ceiling the mix passes untouched.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine {

// Volume groups the player sets apart.
enum class SoundBus { Sound, Music };

using VoiceId = std::uint32_t;  // 0 is no voice

struct VoiceParams {
  float volume = 1.0f;       // 0..1, before the bus and master volumes
  float pitch = 1.0f;        // playback speed: 2 plays an octave higher and twice as fast
  bool loop = false;
  SoundBus bus = SoundBus::Sound;
  bool ignorePause = false;  // keeps playing while the mixer is paused (clicks on a pause screen)
  float fadeIn = 0.0f;       // seconds from silence to its volume
};

class Mixer {
 public:
  static constexpr int kSampleRate = SoundClip::kSampleRate;
  static constexpr int kMaxVoices = 48;  // beyond this the oldest one-shot makes room
  static constexpr float kCeiling = 0.89f;        // -1 dBFS: room for the device's own conversion
  static constexpr float kLimiterRelease = 0.15f; // seconds for the gain to come most of the way back

  VoiceId Play(std::shared_ptr<const SoundClip> clip, const VoiceParams& params);
  void SetVolume(VoiceId voice, float volume);
  void SetPitch(VoiceId voice, float pitch);
  // Fades the voice out over `fadeSeconds` and drops it.
  void Stop(VoiceId voice, float fadeSeconds = 0.03f);
  void StopAll(float fadeSeconds = 0.03f);
  bool IsPlaying(VoiceId voice) const;
  int VoiceCount() const;

  void SetMasterVolume(float volume);
  void SetBusVolume(SoundBus bus, float volume);
  void SetMuted(bool muted);
  // Paused voices hold their place, silent, until resumed.
  void SetPaused(bool paused);

  // Renders `frames` stereo frames (left, right interleaved), -1..1.
  void Render(float* out, int frames);

  // Samples played out so far (tests, diagnostics).
  std::uint64_t RenderedFrames() const;
  // The limiter's gain now, 0..1 (1: not limiting).
  float LimiterGain() const;

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const SoundClip> clip;
    double position = 0;   // in clip samples
    float volume = 1, pitch = 1, currentPitch = 1;
    float gain = 0;        // what is applied now, ramping toward the target
    float rampPerSample = 0;  // largest gain change per sample
    bool loop = false, ignorePause = false, stopping = false;
    SoundBus bus = SoundBus::Sound;
    std::uint64_t started = 0;
  };
  float TargetGain(const Voice& v) const;
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;

  mutable std::mutex lock_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  std::uint64_t startCount_ = 0;
  float master_ = 1, busVolume_[2] = {1, 1};
  bool muted_ = false, paused_ = false;
  std::uint64_t rendered_ = 0;
  float limiterGain_ = 1;
};

}  // namespace engine
