#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Loudness.h"

namespace engine::synth {

namespace {

constexpr double kRate = SoundClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

// Band-limited corner for saw and square: without it their edges alias into
// a harsh fizz on the high notes.
double PolyBlep(double t, double dt) {
  // dt is the phase step per sample, so only samples within one step of the wrap are bent. Just
  // after it the result runs from -1 at t = 0 to 0 at t = dt, meeting the untouched part without a
  // jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Osc(Wave w, double phase, double dt) {
  switch (w) {
    case Wave::Sine: return std::sin(kTau * phase);
    case Wave::Triangle: return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Wave::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      // The falling edge sits at phase 0.5; shifting by half a cycle moves it to the wrap, where
      // PolyBlep works, and the minus sign is there because this edge goes down.
      v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
      return v;
    }
  }
  return 0.0;
}

}  // namespace

float Envelope::At(float t, float length) const {
  if (t < 0 || t >= length) return 0.0f;
  float g = attack > 0 && t < attack ? t / attack : 1.0f;
  const float fallFrom = attack + hold;
  if (decay > 0 && t > fallFrom) g *= std::exp(-(t - fallFrom) / decay);
  // Multiplies whatever attack and decay left: with length 0.1 and release 0.01, t = 0.095 halves
  // the level.
  if (release > 0 && t > length - release) g *= (length - t) / release;
  return g;
}

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// At least one sample is kept even for zero seconds, so the modulo in Add never divides by zero.
Buffer::Buffer(double seconds, bool loop)
    : s_(static_cast<std::size_t>(std::max(1.0, std::round(seconds * kRate)))), loop_(loop) {}

void Buffer::Add(std::int64_t index, float value) {
  const auto n = static_cast<std::int64_t>(s_.size());
  // % keeps the sign of a negative index, hence the second step: with n = 100, -1 stays -1,
  // becomes 99 and lands on the last sample.
  if (loop_) index = ((index % n) + n) % n;
  else if (index < 0 || index >= n) return;
  s_[static_cast<std::size_t>(index)] += value;
}

void Buffer::Tone(const ToneParams& p, double start, double seconds) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kRate));
  const auto count = static_cast<std::int64_t>(std::llround(seconds * kRate));
  const double ratio = p.to / std::max(p.from, 1.0f);
  double phase = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Equal times give equal pitch ratios: from 440 to 880, the halfway point is about 622 Hz, not
    // 660.
    double hz = p.from * std::pow(ratio, t / std::max(seconds, 1e-6));
    if (p.vibratoDepth > 0) hz *= std::pow(2.0, p.vibratoDepth / 12.0 * std::sin(kTau * p.vibratoHz * t));
    const double dt = hz / kRate;
    const float v = static_cast<float>(Osc(p.wave, phase, dt)) * p.amp *
                    p.env.At(static_cast<float>(t), static_cast<float>(seconds));
    Add(first + i, v);
    // Phase is summed step by step rather than computed from t, so a changing pitch never makes
    // the wave jump. Dropping the whole part keeps it in the 0..1 range Osc expects.
    phase += dt;
    phase -= std::floor(phase);
  }
}

void Buffer::Noise(const NoiseParams& p, double start, double seconds) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kRate));
  const auto count = static_cast<std::int64_t>(std::llround(seconds * kRate));
  const double ratio = p.to / std::max(p.from, 1.0f);
  // A state-variable filter: it stays stable while its frequency sweeps.
  double low = 0, band = 0;
  const double damp = 1.0 / std::max(0.5f, p.resonance);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The state lives in the buffer, so a second burst continues the sequence and the order of
    // Noise calls affects the sound. It must never be zero, since these shifts would then yield
    // zero for good.
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    const double white = static_cast<double>(noise_) / 2147483648.0 - 1.0;
    const double hz = std::min(p.from * std::pow(ratio, t / std::max(seconds, 1e-6)), kRate * 0.2);
    const double f = 2.0 * std::sin(kTau * 0.5 * hz / kRate);
    low += f * band;
    const double high = white - low - damp * band;
    band += f * high;
    const double out = p.filter == Filter::LowPass ? low : p.filter == Filter::BandPass ? band : high;
    Add(first + i, static_cast<float>(out) * p.amp * p.env.At(static_cast<float>(t), static_cast<float>(seconds)));
  }
}

void Buffer::Soften(float cutoffHz) {
  const float a = 1.0f - std::exp(-static_cast<float>(kTau) * cutoffHz / static_cast<float>(kRate));
  float y = 0;
  // A loop is run twice so its start begins from the state its end leaves.
  const int passes = loop_ ? 2 : 1;
  // Both passes read this unfiltered copy; reading s_ on the second would filter the loop twice.
  // Only y carries over.
  std::vector<float> in = s_;
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < s_.size(); ++i) {
      y += a * (in[i] - y);
      s_[i] = y;
    }
}

SoundClip Buffer::Finish(float peak) {
  float top = 0;
  for (float v : s_) top = std::max(top, std::abs(v));
  // A silent buffer gets a factor of 0 instead of a division by zero.
  const float k = top > 0 ? peak / top : 0.0f;
  SoundClip clip;
  clip.samples.resize(s_.size());
  for (std::size_t i = 0; i < s_.size(); ++i) clip.samples[i] = s_[i] * k;
  if (!loop_) {
    // A one-shot ends in silence, whatever its last note did.
    const std::size_t tail = std::min<std::size_t>(clip.samples.size(), 64);
    // i = 0 is the very last sample and becomes exactly 0; with a full tail of 64, the sample 32
    // places before it is halved. This follows the scaling, so a peak inside the tail ends up
    // lower than asked.
    for (std::size_t i = 0; i < tail; ++i)
      clip.samples[clip.samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
  }
  return clip;
}

SoundClip Buffer::FinishAt(float lufs, float maxPeak) {
  SoundClip clip = Finish(1.0f);
  const float level = loudness::MomentaryMax(clip.samples);
  if (level <= loudness::kSilent) return clip;
  const float k = std::min(maxPeak, std::pow(10.0f, (lufs - level) / 20.0f));
  for (float& v : clip.samples) v *= k;
  return clip;
}

}  // namespace engine::synth
