/*
 * Drops pulses that are switched off, non-finite or not positive, then records the rest before
 * looking for a platform, so a run without an engine still counts them.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Platform.h"

namespace engine {
namespace {
struct State {
  bool enabled = true;
  std::optional<Haptics::Pulse> last;
  int count = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Haptics::Rumble(float strength, float seconds) {
  if (!S().enabled || !std::isfinite(strength) || !std::isfinite(seconds) || seconds <= 0 || strength <= 0) return;
  // Clamping comes before recording: a request of 1.5 for 8 s is stored and played as 1.0 for 5 s.
  Pulse p{std::min(strength, 1.0f), std::min(seconds, 5.0f)};
  S().last = p;
  ++S().count;
  if (Platform* platform = Platform::Current()) platform->Rumble(p.strength, p.seconds);
}

void Haptics::SetEnabled(bool enabled) { S().enabled = enabled; }
bool Haptics::Enabled() { return S().enabled; }
std::optional<Haptics::Pulse> Haptics::LastPulse() { return S().last; }
int Haptics::PulseCount() { return S().count; }
void Haptics::ResetRecord() {
  S().last.reset();
  S().count = 0;
}

}  // namespace engine
