#pragma once
// How loud a sound is heard, rather than how high its peaks reach: the mean
// square of the sound after the weighting loudness meters use (a lift of
// the presence region above about 1.7 kHz, the deep lows rolled off below
// about 40 Hz), over windows of 400 ms, in LUFS (loudness units below full
// scale; a 1 kHz sine at full scale reads about -3). Two sounds that read the
// same are heard about equally loud, whatever their shape: a thud with high
// peaks and a saw chord with low ones.
//
//   float level = engine::loudness::MomentaryMax(clip.samples);
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::loudness {

// Silence, or too quiet to measure.
inline constexpr float kSilent = -100.0f;

// The loudest 400 ms window, windows starting every 100 ms. A sound shorter
// than a window is measured in one window with silence after it, so a
// short click reads quieter than a long note of the same level, as the ear
// hears it.
float MomentaryMax(const std::vector<float>& samples, int rate = SoundClip::kSampleRate);

// The level over the whole sound, quiet stretches left out: windows below
// -70 LUFS, then those more than 10 below the level of the rest, do not
// count.
float Integrated(const std::vector<float>& samples, int rate = SoundClip::kSampleRate);

// The samples after the weighting (tests, tools).
std::vector<float> Weighted(const std::vector<float>& samples, int rate = SoundClip::kSampleRate);

}  // namespace engine::loudness
