#include "game/sound/GameSounds.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace GameSounds {

namespace {

using engine::SoundClip;
using namespace engine::synth;

// Each sound is made to a loudness (see engine/audio/Loudness.h) picked
// for the volume the game plays it at, so that what the player hears sits
// at one level, about -21 LUFS at a new player's settings (sound 0.8,
// music 0.6): the race (the music at RaceSounds' musicVolume with the hum
// at engineVolume), the finish stingers over the music turned down a
// little, and the screens after them. A race's moments (boosts, knocks,
// coins, walls) come a unit or two above that, enough to be heard over the
// race, not to jump out of it. No sound peaks above the mixer's ceiling,
// whatever its loudness asks for.
constexpr float kPeak = engine::Mixer::kCeiling;
constexpr float kMusic = -17.0f;    // its kicks allow no more; played at 1 on the music bus: -21.5
constexpr float kHum = -14.0f;      // played at 0.32 on the sound bus: -26; with the music, -21
constexpr float kMoment = -17.0f;   // at volume 1 on the sound bus: -19
constexpr float kStinger = -19.0f;  // -21 on the sound bus, over the music at 0.9 (-22.5): -19
constexpr float kClick = -17.0f;    // played at 0.7; short, so mostly held by its peak

SoundClip EngineHum() {
  // Whole numbers of cycles in exactly one second, so the loop meets itself.
  Buffer b(1.0, true);
  const float base = 56.0f;  // half of it a whole number too
  const float harmonics[] = {1.0f, 0.7f, 0.45f, 0.5f, 0.25f, 0.2f, 0.12f, 0.1f};
  for (int h = 0; h < 8; ++h)
    b.Tone({.wave = Wave::Sine, .from = base * (h + 1), .to = base * (h + 1), .amp = harmonics[h] * 0.3f,
            .env = {.attack = 0, .release = 0}},
           0.0, 1.0);
  // The cylinders' beat: a saw an octave down, and a little exhaust noise.
  b.Tone({.wave = Wave::Saw, .from = base / 2, .to = base / 2, .amp = 0.25f, .env = {.attack = 0, .release = 0}}, 0.0,
         1.0);
  b.Noise({.amp = 0.35f, .env = {.attack = 0, .release = 0}, .filter = Filter::LowPass, .from = 6000, .to = 6000}, 0.0,
          1.0);
  b.Soften(900);
  return b.FinishAt(kHum, kPeak);
}

SoundClip BoostWhoosh() {
  Buffer b(0.8);
  b.Noise({.amp = 1.2f, .env = {.attack = 0.06f, .hold = 0.12f, .decay = 0.18f, .release = 0.2f},
           .filter = Filter::BandPass, .from = 350, .to = 3200, .resonance = 2.0f},
          0.0, 0.8);
  b.Tone({.wave = Wave::Triangle, .from = 220, .to = 880, .amp = 0.25f,
          .env = {.attack = 0.03f, .hold = 0.15f, .decay = 0.15f, .release = 0.15f}},
         0.0, 0.7);
  return b.FinishAt(kMoment, kPeak);
}

SoundClip CoinPing() {
  Buffer b(0.45);
  const float notes[] = {NoteHz(83), NoteHz(88)};  // B5, then E6
  for (int i = 0; i < 2; ++i) {
    const double at = 0.07 * i;
    b.Tone({.wave = Wave::Sine, .from = notes[i], .to = notes[i], .amp = 0.6f,
            .env = {.attack = 0.002f, .decay = 0.09f + 0.05f * i, .release = 0.03f}},
           at, 0.38 - at);
    b.Tone({.wave = Wave::Sine, .from = notes[i] * 2, .to = notes[i] * 2, .amp = 0.15f,
            .env = {.attack = 0.002f, .decay = 0.04f, .release = 0.02f}},
           at, 0.2);
  }
  return b.FinishAt(kMoment + 2.0f, kPeak);  // the sparkle plays it at 0.8
}

SoundClip CrashThud() {
  Buffer b(0.6);
  b.Tone({.wave = Wave::Sine, .from = 95, .to = 38, .amp = 1.0f, .env = {.attack = 0.002f, .decay = 0.12f, .release = 0.1f}},
         0.0, 0.55);
  b.Noise({.amp = 0.9f, .env = {.attack = 0.001f, .decay = 0.05f, .release = 0.05f}, .filter = Filter::LowPass,
           .from = 2500, .to = 400},
          0.0, 0.3);
  b.Noise({.amp = 0.35f, .env = {.attack = 0.001f, .decay = 0.02f, .release = 0.02f}, .filter = Filter::BandPass,
           .from = 3000, .to = 1500, .resonance = 1.5f},
          0.01, 0.12);
  return b.FinishAt(kMoment, kPeak);
}

SoundClip Bump() {
  Buffer b(0.3);
  b.Tone({.wave = Wave::Sine, .from = 160, .to = 70, .amp = 0.9f, .env = {.attack = 0.002f, .decay = 0.06f, .release = 0.05f}},
         0.0, 0.28);
  b.Noise({.amp = 0.5f, .env = {.attack = 0.001f, .decay = 0.025f, .release = 0.02f}, .filter = Filter::BandPass,
           .from = 1800, .to = 900, .resonance = 1.2f},
          0.0, 0.1);
  return b.FinishAt(kMoment + 1.0f, kPeak);  // played at 0.9
}

SoundClip WallBreak() {
  Buffer b(1.0);
  b.Tone({.wave = Wave::Sine, .from = 110, .to = 45, .amp = 0.9f, .env = {.attack = 0.002f, .decay = 0.1f, .release = 0.1f}},
         0.0, 0.45);
  b.Noise({.amp = 0.8f, .env = {.attack = 0.001f, .decay = 0.08f, .release = 0.05f}, .filter = Filter::LowPass,
           .from = 4000, .to = 800},
          0.0, 0.35);
  // Bricks landing: short knocks, each a little lower and later.
  const float knocks[][3] = {{0.09f, 1400, 0.5f}, {0.16f, 1100, 0.45f}, {0.22f, 1700, 0.35f}, {0.31f, 900, 0.4f},
                             {0.39f, 1250, 0.3f}, {0.5f, 800, 0.3f},   {0.62f, 1000, 0.22f}, {0.75f, 700, 0.18f}};
  for (const auto& k : knocks)
    b.Noise({.amp = k[2], .env = {.attack = 0.001f, .decay = 0.018f, .release = 0.01f}, .filter = Filter::BandPass,
             .from = k[1], .to = k[1] * 0.8f, .resonance = 3.0f},
            k[0], 0.09);
  return b.FinishAt(kMoment, kPeak);
}

SoundClip Click() {
  Buffer b(0.06);
  b.Tone({.wave = Wave::Sine, .from = 1800, .to = 1200, .amp = 0.7f, .env = {.attack = 0.001f, .decay = 0.012f, .release = 0.01f}},
         0.0, 0.05);
  b.Noise({.amp = 0.2f, .env = {.attack = 0.0005f, .decay = 0.004f, .release = 0.004f}, .filter = Filter::HighPass,
           .from = 3000, .to = 3000},
          0.0, 0.02);
  return b.FinishAt(kClick, kPeak);
}

// A bright plucked note: a square softened by its own fast decay and a sine an octave up.
void Pluck(Buffer& b, int midi, double at, double length, float amp) {
  const float hz = NoteHz(midi);
  b.Tone({.wave = Wave::Square, .from = hz, .to = hz, .amp = amp * 0.35f,
          .env = {.attack = 0.004f, .decay = static_cast<float>(length) * 0.35f, .release = 0.04f}},
         at, length);
  // Both decays scale with the length, but this one is shorter: a note of 0.5 s gets 0.125 s here
  // and 0.175 s for the square, so the octave fades first.
  b.Tone({.wave = Wave::Sine, .from = hz * 2, .to = hz * 2, .amp = amp * 0.3f,
          .env = {.attack = 0.004f, .decay = static_cast<float>(length) * 0.25f, .release = 0.04f}},
         at, length);
}

SoundClip WinStinger() {
  Buffer b(1.7);
  const int notes[] = {72, 76, 79, 84};  // C E G C: up a major chord
  for (int i = 0; i < 4; ++i) Pluck(b, notes[i], 0.11 * i, i == 3 ? 1.5 : 0.5, i == 3 ? 1.0f : 0.8f);
  b.Tone({.wave = Wave::Triangle, .from = NoteHz(60), .to = NoteHz(60), .amp = 0.3f,
          .env = {.attack = 0.02f, .hold = 0.3f, .decay = 0.5f, .release = 0.3f}},
         0.33, 1.35);
  b.Soften(7000);
  return b.FinishAt(kStinger, kPeak);
}

SoundClip LoseStinger() {
  Buffer b(1.8);
  const int notes[] = {67, 66, 65};  // G, F#, F: sagging down
  for (int i = 0; i < 3; ++i)
    b.Tone({.wave = Wave::Saw, .from = NoteHz(notes[i]), .to = NoteHz(notes[i]), .amp = 0.35f,
            .env = {.attack = 0.02f, .hold = 0.15f, .decay = 0.3f, .release = 0.08f}},
           0.3 * i, 0.32);
  b.Tone({.wave = Wave::Saw, .from = NoteHz(64), .to = NoteHz(62), .amp = 0.4f,
          .env = {.attack = 0.02f, .hold = 0.3f, .decay = 0.4f, .release = 0.3f},
          .vibratoHz = 5.5f, .vibratoDepth = 0.3f},
         0.9, 0.9);
  b.Soften(2200);
  return b.FinishAt(kStinger, kPeak);
}

SoundClip MusicLoop() {
  // 4 bars of 4 beats at 120 a minute: 8 seconds, every note on the sample grid.
  constexpr double beat = 0.5;
  Buffer b(16 * beat, true);
  const int roots[] = {48, 43, 45, 41};  // C, G, A minor, F
  const int chords[][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 4 * beat;
    for (int q = 0; q < 4; ++q) {
      const double t = t0 + q * beat;
      // Kick on every beat, a hat between.
      b.Tone({.wave = Wave::Sine, .from = 120, .to = 45, .amp = 0.9f, .env = {.attack = 0.001f, .decay = 0.07f, .release = 0.05f}},
             t, 0.25);
      b.Noise({.amp = 0.18f, .env = {.attack = 0.001f, .decay = 0.02f, .release = 0.01f}, .filter = Filter::HighPass,
               .from = 7000, .to = 7000},
              t + beat / 2, 0.06);
      if (q == 1 || q == 3)
        b.Noise({.amp = 0.35f, .env = {.attack = 0.001f, .decay = 0.06f, .release = 0.03f}, .filter = Filter::BandPass,
                 .from = 1800, .to = 1200, .resonance = 0.8f},
                t, 0.2);
      // Bass in eighths on the root, the octave on the off-beat.
      for (int e = 0; e < 2; ++e) {
        const float hz = NoteHz(roots[bar] + (e ? 12 : 0));
        b.Tone({.wave = Wave::Saw, .from = hz, .to = hz, .amp = 0.28f, .env = {.attack = 0.005f, .decay = 0.12f, .release = 0.03f}},
               t + e * beat / 2, beat / 2 - 0.01);
      }
    }
    // The chord, arpeggiated in sixteenths up and down.
    const int order[] = {0, 1, 2, 1};
    for (int s = 0; s < 16; ++s) {
      const int note = chords[bar][order[s % 4]] + (s >= 8 ? 12 : 0);
      Pluck(b, note, t0 + s * beat / 4, beat / 4 + 0.05, s % 4 == 0 ? 0.5f : 0.35f);
    }
  }
  b.Soften(6000);
  return b.FinishAt(kMusic, kPeak);
}

}  // namespace

// Passes the functions themselves, not finished clips, so nothing is synthesised in this call.
// Renaming a sound here means renaming it wherever it is asked for, such as the "click" that
// Session gives the UI.
void RegisterAll() {
  engine::Audio::Register("engine", EngineHum);
  engine::Audio::Register("boost", BoostWhoosh);
  engine::Audio::Register("coin", CoinPing);
  engine::Audio::Register("crash", CrashThud);
  engine::Audio::Register("bump", Bump);
  engine::Audio::Register("wallBreak", WallBreak);
  engine::Audio::Register("click", Click);
  engine::Audio::Register("win", WinStinger);
  engine::Audio::Register("lose", LoseStinger);
  engine::Audio::Register("music", MusicLoop);
}

}  // namespace GameSounds
