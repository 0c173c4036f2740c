#pragma once
// The game's sound: a bank of named sounds, one-shots, looping voices whose
// pitch and volume follow the game each frame, music, the player's volumes
// and a pause of everything. Game code uses the static Audio calls, which go
// to the current engine's AudioSystem:
//
//   engine::Audio::Register("coin", [] { return MakeCoinPing(); });
//   engine::Audio::PlayOneShot("coin", 0.8f);
//   hum_ = engine::Audio::StartLoop("engine", 0.4f);    // a SoundLoop, stops when dropped
//   hum_.SetPitch(0.8f + speed / 40.0f);
//   engine::Audio::PlayMusic("music");
//
// Nothing plays until an output is attached (the platform's audio device, or
// a test that renders the mixer itself): headless runs and tests call the
// same functions and hear nothing, and no sound is even synthesised.
// Volumes are 0..1; pitch is playback speed (2 is an octave up).
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace engine {

using SoundRecipe = std::function<SoundClip()>;

// A looping voice. Move-only; dropping it (or Stop) fades the voice out.
// A loop started with no output attached is silent for its whole life.
class SoundLoop {
 public:
  SoundLoop() = default;
  SoundLoop(std::weak_ptr<Mixer> mixer, VoiceId voice) : mixer_(std::move(mixer)), voice_(voice) {}
  SoundLoop(SoundLoop&& other) noexcept { *this = std::move(other); }
  SoundLoop& operator=(SoundLoop&& other) noexcept;
  SoundLoop(const SoundLoop&) = delete;
  SoundLoop& operator=(const SoundLoop&) = delete;
  ~SoundLoop() { Stop(); }

  void SetVolume(float volume);
  void SetPitch(float pitch);
  void Stop(float fadeSeconds = 0.08f);
  bool IsPlaying() const;

 private:
  std::weak_ptr<Mixer> mixer_;
  VoiceId voice_ = 0;
};

class AudioSystem final : public EngineSubsystem {
 public:
  AudioSystem();
  ~AudioSystem() override;

  // ---- the bank --------------------------------------------------------------
  // A recipe is run the first time its sound is needed with an output
  // attached (or by Prepare); registering a name again replaces the sound.
  void Register(const std::string& name, SoundRecipe recipe);
  void Register(const std::string& name, SoundClip clip);
  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;
  // The samples of a sound, made now if need be; null for an unknown name.
  std::shared_ptr<const SoundClip> Clip(const std::string& name);
  // Makes every registered sound now, so the first play does not wait.
  void Prepare();

  // ---- playing ---------------------------------------------------------------
  // The same sound asked for again within kRetriggerSeconds does not start
  // a second voice (two reports of one knock, a moment both the game and a
  // feedback sequence voice): the first one plays at the louder volume.
  static constexpr double kRetriggerSeconds = 0.06;
  void PlayOneShot(const std::string& name, float volume = 1.0f, float pitch = 1.0f, bool ignorePause = false);
  // A one-shot at a place in the world: full volume within `kNear` units of
  // the listener, fading to nothing at `kFar`. Without a listener, full volume.
  static constexpr float kNear = 6.0f, kFar = 60.0f;
  void PlayAt(const std::string& name, glm::vec3 position, float volume = 1.0f, float pitch = 1.0f);
  void SetListener(std::optional<glm::vec3> position) { listener_ = position; }
  std::optional<glm::vec3> Listener() const { return listener_; }
  SoundLoop StartLoop(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
  // One music track at a time; another name crossfades to it, the same name
  // keeps playing.
  void PlayMusic(const std::string& name, float volume = 1.0f, float fadeSeconds = 0.6f);
  void StopMusic(float fadeSeconds = 0.6f);
  const std::string& CurrentMusic() const { return musicName_; }

  // ---- levels ----------------------------------------------------------------
  void SetMasterVolume(float v);
  void SetSoundVolume(float v);
  void SetMusicVolume(float v);
  float MasterVolume() const { return master_; }
  float SoundVolume() const { return sound_; }
  float MusicVolume() const { return music_; }
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  // Pauses every voice in place (except one-shots asked to ignore it).
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // ---- output ----------------------------------------------------------------
  // Shared with the device's thread, which renders it.
  const std::shared_ptr<Mixer>& SharedMixer() const { return mixer_; }
  void SetOutputAttached(bool attached);
  bool OutputAttached() const { return attached_; }

  // Every sound asked for by name (one-shot, loop or music), heard or not:
  // tests and debugging see what the game meant to play.
  Event<const std::string&> requested;

 private:
  struct Entry {
    SoundRecipe recipe;
    std::shared_ptr<const SoundClip> clip;
  };
  std::shared_ptr<const SoundClip> Resolve(const std::string& name);

  std::shared_ptr<Mixer> mixer_;
  std::map<std::string, Entry> bank_;
  std::set<std::string> warned_;
  bool attached_ = false;
  float master_ = 1, sound_ = 1, music_ = 1;
  bool muted_ = false, paused_ = false;
  struct Recent {
    double at = -1;
    VoiceId voice = 0;
    float volume = 0;
  };
  std::map<std::string, Recent> recent_;
  std::optional<glm::vec3> listener_;
  std::string musicName_;
  VoiceId musicVoice_ = 0;
  float musicVolume_ = 1;
};

// The current engine's AudioSystem; every call does nothing without an engine.
class Audio {
 public:
  static AudioSystem* Current();

  static void Register(const std::string& name, SoundRecipe recipe);
  static bool Has(const std::string& name);
  static void PlayOneShot(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
  static void PlayAt(const std::string& name, glm::vec3 position, float volume = 1.0f, float pitch = 1.0f);
  // For the interface: heard while the game is paused.
  static void PlayInterface(const std::string& name, float volume = 1.0f);
  static SoundLoop StartLoop(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
  static void PlayMusic(const std::string& name, float volume = 1.0f);
  static void StopMusic();

  static void SetMasterVolume(float v);
  static void SetSoundVolume(float v);
  static void SetMusicVolume(float v);
  static void SetMuted(bool muted);
  static void SetPaused(bool paused);
  static bool Paused();
};

}  // namespace engine
