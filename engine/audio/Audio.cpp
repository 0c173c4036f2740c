/*
 * Turns sound names into mixer voices. Resolve looks a name up in the bank and hands back samples
 * only while an output is attached; the clip then goes to the shared Mixer, and the voice id that
 * comes back is kept for merging one-shots, for music or inside a SoundLoop. Loops hold the mixer
 * weakly, so they may outlive the system. The static Audio calls forward to the current engine's
 * system and do nothing without one.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// ---- SoundLoop ------------------------------------------------------------------------

SoundLoop& SoundLoop::operator=(SoundLoop&& other) noexcept {
  if (this == &other) return *this;
  // The voice held so far is faded out before the new one is taken over. Without the self check
  // above, this Stop would end the very voice being kept.
  Stop();
  mixer_ = std::move(other.mixer_);
  voice_ = other.voice_;
  other.mixer_.reset();
  other.voice_ = 0;
  return *this;
}

void SoundLoop::SetVolume(float volume) {
  if (auto m = mixer_.lock()) m->SetVolume(voice_, volume);
}

void SoundLoop::SetPitch(float pitch) {
  if (auto m = mixer_.lock()) m->SetPitch(voice_, pitch);
}

void SoundLoop::Stop(float fadeSeconds) {
  if (auto m = mixer_.lock()) m->Stop(voice_, fadeSeconds);
  mixer_.reset();
  voice_ = 0;
}

bool SoundLoop::IsPlaying() const {
  auto m = mixer_.lock();
  return m && m->IsPlaying(voice_);
}

// ---- AudioSystem ----------------------------------------------------------------------

namespace {
float Level(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

AudioSystem::AudioSystem() : mixer_(std::make_shared<Mixer>()) {}

// The mixer is shared and can outlive this object, so its voices are told to fade out here.
AudioSystem::~AudioSystem() { mixer_->StopAll(); }

void AudioSystem::Register(const std::string& name, SoundRecipe recipe) {
  // The new entry has no cached clip, so the next Clip call runs the new recipe. Voices already
  // playing keep their own reference to the old samples.
  bank_[name] = Entry{std::move(recipe), nullptr};
  warned_.erase(name);
}

void AudioSystem::Register(const std::string& name, SoundClip clip) {
  bank_[name] = Entry{nullptr, std::make_shared<const SoundClip>(std::move(clip))};
  warned_.erase(name);
}

bool AudioSystem::Has(const std::string& name) const { return bank_.count(name) != 0; }

std::vector<std::string> AudioSystem::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : bank_) out.push_back(name);
  return out;
}

std::shared_ptr<const SoundClip> AudioSystem::Clip(const std::string& name) {
  auto it = bank_.find(name);
  if (it == bank_.end()) return nullptr;
  Entry& e = it->second;
  if (!e.clip && e.recipe) e.clip = std::make_shared<const SoundClip>(e.recipe());
  return e.clip;
}

void AudioSystem::Prepare() {
  for (auto& [name, entry] : bank_) Clip(name);
}

std::shared_ptr<const SoundClip> AudioSystem::Resolve(const std::string& name) {
  // The unknown-name check comes before the output check, so a misspelt name is logged in headless
  // runs too, once per name. Leaving before Clip when nothing is attached keeps recipes from
  // running.
  if (!Has(name)) {
    if (warned_.insert(name).second) Log::Warningf("sound '{}' is not in the sound bank", name);
    return nullptr;
  }
  if (!attached_) return nullptr;
  return Clip(name);
}

void AudioSystem::PlayOneShot(const std::string& name, float volume, float pitch, bool ignorePause) {
  requested.Invoke(name);
  auto clip = Resolve(name);
  if (!clip) return;
  Engine* e = Engine::CurrentOrNull();
  const double now = e ? e->time().unscaledTime : 0.0;
  Recent& r = recent_[name];
  // After a first play at 10.00 s with volume 0.5, a request at 10.04 s with 0.8 raises that voice
  // to 0.8 and starts nothing; its pitch and ignorePause are dropped. The stored time stays 10.00,
  // so a request at 10.07 s gets its own voice. An at of -1 means not played yet.
  if (r.at >= 0 && now - r.at < kRetriggerSeconds && mixer_->IsPlaying(r.voice)) {
    if (volume > r.volume) {
      r.volume = volume;
      mixer_->SetVolume(r.voice, volume);
    }
    return;
  }
  r = {now, mixer_->Play(std::move(clip), {.volume = volume, .pitch = pitch, .ignorePause = ignorePause}), volume};
}

void AudioSystem::PlayAt(const std::string& name, glm::vec3 position, float volume, float pitch) {
  if (listener_) {
    const float d = glm::distance(*listener_, position);
    if (d > kNear) {
      // At 33 units from the listener k is 1 - 27/54 = 0.5, so the volume is multiplied by 0.25.
      // From 60 units on k is 0 and no voice is spent.
      const float k = std::clamp(1.0f - (d - kNear) / (kFar - kNear), 0.0f, 1.0f);
      volume *= k * k;
    }
    if (volume <= 0.0f) return;
  }
  PlayOneShot(name, volume, pitch);
}

SoundLoop AudioSystem::StartLoop(const std::string& name, float volume, float pitch) {
  requested.Invoke(name);
  auto clip = Resolve(name);
  if (!clip) return {};
  // A short fade in: a loop rarely starts at a zero crossing.
  VoiceId id = mixer_->Play(std::move(clip), {.volume = volume, .pitch = pitch, .loop = true, .fadeIn = 0.02f});
  // The caller must keep the returned object, since its destructor fades the loop out.
  return SoundLoop(mixer_, id);
}

void AudioSystem::PlayMusic(const std::string& name, float volume, float fadeSeconds) {
  // A matching name with voice 0 is a track that was asked for but has no voice, for instance
  // while no output is attached. Then only the volume is remembered, as the mixer has no voice 0
  // to change.
  if (name == musicName_ && (musicVoice_ == 0 || mixer_->IsPlaying(musicVoice_))) {
    musicVolume_ = volume;
    mixer_->SetVolume(musicVoice_, volume);
    return;
  }
  requested.Invoke(name);
  StopMusic(fadeSeconds);
  // The name is stored after StopMusic, which clears it, and before Resolve can fail, so that
  // SetOutputAttached can start the track later.
  musicName_ = name;
  musicVolume_ = volume;
  auto clip = Resolve(name);
  if (!clip) return;
  musicVoice_ = mixer_->Play(std::move(clip), {.volume = volume, .loop = true, .bus = SoundBus::Music,
                                               .fadeIn = std::max(fadeSeconds, 0.02f)});
}

void AudioSystem::StopMusic(float fadeSeconds) {
  if (musicVoice_) mixer_->Stop(musicVoice_, fadeSeconds);
  musicVoice_ = 0;
  musicName_.clear();
}

void AudioSystem::SetMasterVolume(float v) {
  master_ = Level(v);
  mixer_->SetMasterVolume(master_);
}

void AudioSystem::SetSoundVolume(float v) {
  sound_ = Level(v);
  mixer_->SetBusVolume(SoundBus::Sound, sound_);
}

void AudioSystem::SetMusicVolume(float v) {
  music_ = Level(v);
  mixer_->SetBusVolume(SoundBus::Music, music_);
}

void AudioSystem::SetMuted(bool muted) {
  muted_ = muted;
  mixer_->SetMuted(muted);
}

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  mixer_->SetPaused(paused);
}

void AudioSystem::SetOutputAttached(bool attached) {
  if (attached == attached_) return;
  attached_ = attached;
  if (!attached) return;
  // Music asked for before there was an output starts now.
  if (!musicName_.empty() && musicVoice_ == 0) {
    // The name is copied and then cleared, because PlayMusic would take a matching name with no
    // voice as already asked for and return early.
    std::string name = musicName_;
    musicName_.clear();
    PlayMusic(name, musicVolume_);
  }
}

// ---- Audio ----------------------------------------------------------------------------

AudioSystem* Audio::Current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->Subsystem<AudioSystem>() : nullptr;
}

void Audio::Register(const std::string& name, SoundRecipe recipe) {
  if (auto* a = Current()) a->Register(name, std::move(recipe));
}
bool Audio::Has(const std::string& name) {
  auto* a = Current();
  return a && a->Has(name);
}
void Audio::PlayOneShot(const std::string& name, float volume, float pitch) {
  if (auto* a = Current()) a->PlayOneShot(name, volume, pitch);
}
void Audio::PlayInterface(const std::string& name, float volume) {
  if (auto* a = Current()) a->PlayOneShot(name, volume, 1.0f, true);
}
void Audio::PlayAt(const std::string& name, glm::vec3 position, float volume, float pitch) {
  if (auto* a = Current()) a->PlayAt(name, position, volume, pitch);
}
SoundLoop Audio::StartLoop(const std::string& name, float volume, float pitch) {
  auto* a = Current();
  // An empty SoundLoop has no mixer to lock, so calls on it do nothing and IsPlaying is false.
  return a ? a->StartLoop(name, volume, pitch) : SoundLoop{};
}
void Audio::PlayMusic(const std::string& name, float volume) {
  if (auto* a = Current()) a->PlayMusic(name, volume);
}
void Audio::StopMusic() {
  if (auto* a = Current()) a->StopMusic();
}
void Audio::SetMasterVolume(float v) {
  if (auto* a = Current()) a->SetMasterVolume(v);
}
void Audio::SetSoundVolume(float v) {
  if (auto* a = Current()) a->SetSoundVolume(v);
}
void Audio::SetMusicVolume(float v) {
  if (auto* a = Current()) a->SetMusicVolume(v);
}
void Audio::SetMuted(bool muted) {
  if (auto* a = Current()) a->SetMuted(muted);
}
void Audio::SetPaused(bool paused) {
  if (auto* a = Current()) a->SetPaused(paused);
}
bool Audio::Paused() {
  auto* a = Current();
  return a && a->Paused();
}

}  // namespace engine
