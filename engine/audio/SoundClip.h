#pragma once
// A sound as the mixer plays it: mono samples, -1..1, at the mixer's rate.
// Made in code (see Synth.h) or read from anywhere that gives samples.
#include <cstddef>
#include <vector>

namespace engine {

struct SoundClip {
  static constexpr int kSampleRate = 44100;  // samples per second

  std::vector<float> samples;

  std::size_t Length() const { return samples.size(); }
  float Seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(kSampleRate); }
  bool Empty() const { return samples.empty(); }
};

}  // namespace engine
