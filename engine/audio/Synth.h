#pragma once
// Building blocks for sounds made in code: tones with a pitch glide and an
// envelope, filtered noise with a sweeping filter, and the finishing steps
// (level, seamless loops). Everything writes into a buffer of samples at the
// mixer's rate; a start or length past the end of a looping buffer wraps
// round, so a loop's last note rings on into its first bar.
//
//   synth::Buffer b(0.4);
//   b.Tone({.wave = synth::Wave::Sine, .from = 988, .to = 988, .amp = 0.5f,
//           .env = {.attack = 0.002f, .decay = 0.12f}}, 0.0, 0.35);
//   SoundClip ping = b.Finish(0.8f);
//
// Noise comes from a fixed sequence: the same recipe makes the same sound.
#include <cstdint>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::synth {

enum class Wave { Sine, Triangle, Saw, Square };

// Level over a note's life, 0..1: a linear attack, then a hold at full
// level, then an exponential fall with time constant `decay` (0: no fall);
// the last `release` seconds of the note fade linearly to silence.
struct Envelope {
  float attack = 0.005f;
  float hold = 0.0f;
  float decay = 0.0f;
  float release = 0.01f;
  float At(float t, float length) const;
};

struct ToneParams {
  Wave wave = Wave::Sine;
  float from = 440, to = 440;  // Hz; the pitch glides exponentially over the note
  float amp = 0.5f;
  Envelope env;
  float vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

enum class Filter { LowPass, BandPass, HighPass };

struct NoiseParams {
  float amp = 0.5f;
  Envelope env;
  Filter filter = Filter::LowPass;
  float from = 2000, to = 2000;  // Hz: the filter's frequency sweeps over the burst
  float resonance = 0.7f;        // 0.5 gentle .. 4 ringing
};

// The frequency of a note by its MIDI number (69 is A 440 Hz).
float NoteHz(int midi);

class Buffer {
 public:
  explicit Buffer(double seconds, bool loop = false);

  // Adds a tone or a noise burst of `seconds` from `start`.
  void Tone(const ToneParams& p, double start, double seconds);
  void Noise(const NoiseParams& p, double start, double seconds);
  // Runs the whole buffer through a gentle low-pass (one pole).
  void Soften(float cutoffHz);
  // Scales to the given peak and returns the clip; a loop's ends are made
  // to meet without a click.
  SoundClip Finish(float peak);
  // Scales to the given loudness (the loudest 400 ms, see Loudness.h), as
  // far as `maxPeak` allows: sounds made this way are heard equally loud at
  // equal volumes, whatever their shape.
  SoundClip FinishAt(float lufs, float maxPeak);

  std::vector<float>& Samples() { return s_; }
  std::size_t Length() const { return s_.size(); }

 private:
  void Add(std::int64_t index, float value);
  std::vector<float> s_;
  bool loop_;
  std::uint32_t noise_ = 0x2545F491u;
};

}  // namespace engine::synth
