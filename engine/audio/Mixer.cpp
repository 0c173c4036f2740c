#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A full-scale change of level takes 10 ms: short enough to feel instant,
// long enough not to click.
constexpr float kDefaultRamp = 1.0f / (0.010f * Mixer::kSampleRate);
constexpr float kPitchFollow = 0.002f;  // per sample: a change of pitch settles in about 10 ms

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// The lower limit keeps playback moving forward, so a one-shot does reach its end and the read
// position never turns negative.
float ClampPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.05f, 8.0f) : 1.0f; }

// The limiter's return toward full gain, per sample: 1 - e^(-1 / (release * rate)).
const float kLimiterRecovery = 1.0f - std::exp(-1.0f / (Mixer::kLimiterRelease * Mixer::kSampleRate));

}  // namespace

// The caller must hold lock_, and the pointer is good only until voices_ changes.
Mixer::Voice* Mixer::Find(VoiceId voice) {
  for (Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

float Mixer::TargetGain(const Voice& v) const {
  if (v.stopping || muted_ || (paused_ && !v.ignorePause)) return 0.0f;
  return v.volume * busVolume_[static_cast<int>(v.bus)] * master_;
}

VoiceId Mixer::Play(std::shared_ptr<const SoundClip> clip, const VoiceParams& params) {
  if (!clip || clip->Empty()) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  if (static_cast<int>(voices_.size()) >= kMaxVoices) {
    // The oldest one-shot makes room; loops are held by someone who will stop them.
    auto oldest = voices_.end();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (!it->loop && (oldest == voices_.end() || it->started < oldest->started)) oldest = it;
    // When every voice is a loop, the new sound is refused with id 0.
    if (oldest == voices_.end()) return 0;
    voices_.erase(oldest);
  }
  Voice v;
  v.id = nextId_++;
  // Zero means no voice, so the counter skips it when it wraps around.
  if (nextId_ == 0) nextId_ = 1;
  v.clip = std::move(clip);
  v.volume = Clamp01(params.volume);
  v.pitch = v.currentPitch = ClampPitch(params.pitch);
  v.loop = params.loop;
  v.bus = params.bus;
  v.ignorePause = params.ignorePause;
  v.started = ++startCount_;
  if (params.fadeIn > 0) {
    v.gain = 0;
    // The step is sized for a full-scale rise: 0.02 s is 882 samples, so each adds 1/882, and a
    // target of 0.5 is reached after 441.
    v.rampPerSample = 1.0f / (params.fadeIn * kSampleRate);
  } else {
    v.gain = TargetGain(v);
    v.rampPerSample = kDefaultRamp;
  }
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Voice* v = Find(voice)) v->volume = Clamp01(volume);
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Voice* v = Find(voice)) v->pitch = ClampPitch(pitch);
}

void Mixer::Stop(VoiceId voice, float fadeSeconds) {
  std::lock_guard<std::mutex> hold(lock_);
  Voice* v = Find(voice);
  if (!v || v->stopping) return;
  v->stopping = true;
  // The ramp is scaled to the current gain so the fade lasts as asked: from 0.5 over 0.1 s it is
  // 0.5 / 4410 per sample. The 5 ms floor avoids a division by zero.
  v->rampPerSample = std::max(v->gain, 1e-3f) / (std::max(fadeSeconds, 0.005f) * kSampleRate);
}

void Mixer::StopAll(float fadeSeconds) {
  std::lock_guard<std::mutex> hold(lock_);
  for (Voice& v : voices_) {
    if (v.stopping) continue;
    v.stopping = true;
    v.rampPerSample = std::max(v.gain, 1e-3f) / (std::max(fadeSeconds, 0.005f) * kSampleRate);
  }
}

bool Mixer::IsPlaying(VoiceId voice) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Voice* v = Find(voice);
  // A voice that is fading out already counts as not playing, though VoiceCount includes it until
  // Render erases it.
  return v && !v->stopping;
}

int Mixer::VoiceCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(voices_.size());
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard<std::mutex> hold(lock_);
  master_ = Clamp01(volume);
}

void Mixer::SetBusVolume(SoundBus bus, float volume) {
  std::lock_guard<std::mutex> hold(lock_);
  busVolume_[static_cast<int>(bus)] = Clamp01(volume);
}

void Mixer::SetMuted(bool muted) {
  std::lock_guard<std::mutex> hold(lock_);
  muted_ = muted;
}

void Mixer::SetPaused(bool paused) {
  std::lock_guard<std::mutex> hold(lock_);
  paused_ = paused;
}

std::uint64_t Mixer::RenderedFrames() const {
  std::lock_guard<std::mutex> hold(lock_);
  return rendered_;
}

float Mixer::LimiterGain() const {
  std::lock_guard<std::mutex> hold(lock_);
  return limiterGain_;
}

void Mixer::Render(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  std::lock_guard<std::mutex> hold(lock_);
  rendered_ += static_cast<std::uint64_t>(frames);
  for (Voice& v : voices_) {
    const float target = TargetGain(v);
    const bool held = paused_ && !v.ignorePause;
    const std::vector<float>& s = v.clip->samples;
    const double length = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
      if (v.gain < target) {
        v.gain = std::min(target, v.gain + v.rampPerSample);
        if (v.gain == target && !v.stopping) v.rampPerSample = kDefaultRamp;
      } else if (v.gain > target) {
        v.gain = std::max(target, v.gain - v.rampPerSample);
      }
      if (v.gain <= 0.0f && (v.stopping || held)) break;  // gone, or holding its place
      const auto at = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(at));
      const float a = s[at];
      const float b = at + 1 < s.size() ? s[at + 1] : (v.loop ? s[0] : 0.0f);
      const float sample = (a + (b - a) * frac) * v.gain;
      out[2 * i] += sample;
      out[2 * i + 1] += sample;
      v.currentPitch += (v.pitch - v.currentPitch) * kPitchFollow;
      v.position += v.currentPitch;
      if (v.position >= length) {
        if (!v.loop) {
          v.stopping = true;
          v.gain = 0;
          break;
        }
        v.position = std::fmod(v.position, length);
      }
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.gain <= 0.0f; });
  // The master limiter. The gain drops the moment a peak needs it (so
  // nothing passes the ceiling, not even the first sample of a crash) and
  // recovers smoothly, which keeps the drop from being heard as a click
  // or the mix from pumping with each wave of a low note.
  float gain = limiterGain_;
  for (int i = 0; i < frames; ++i) {
    float& l = out[2 * i];
    float& r = out[2 * i + 1];
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    gain += (1.0f - gain) * kLimiterRecovery;
    const float peak = std::max(std::abs(l), std::abs(r)) * gain;
    if (peak > kCeiling) gain *= kCeiling / peak;
    l = std::clamp(l * gain, -kCeiling, kCeiling);  // the clamp only catches rounding
    r = std::clamp(r * gain, -kCeiling, kCeiling);
  }
  limiterGain_ = gain;
}

}  // namespace engine
