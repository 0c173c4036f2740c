#include "engine/platform/FramePacer.h"

#include <algorithm>

namespace engine {

bool FramePacer::VsyncHolds() const {
  if (!p_.vsync || seen_ < kWindow) return false;
  const double refresh = 1.0 / (p_.refreshHz > 0 ? p_.refreshHz : 60);
  // A quarter of a refresh under: timer jitter, not a frame that did not wait.
  return *std::min_element(recent_.begin(), recent_.end()) >= 0.75 * refresh;
}

double FramePacer::WaitAfter(double busySeconds, bool presented) {
  if (!presented) {
    const int rate = p_.fps > 0 ? p_.fps : p_.refreshHz > 0 ? p_.refreshHz : 60;
    return std::max(0.0, 1.0 / rate - busySeconds);
  }
  recent_[static_cast<std::size_t>(seen_ % kWindow)] = busySeconds;
  ++seen_;
  if (seen_ >= 2 * kWindow) seen_ -= kWindow;  // keeps counting without overflowing, still >= kWindow
  if (p_.fps <= 0) return 0.0;
  if (!p_.alwaysCap && VsyncHolds()) return 0.0;
  return std::max(0.0, 1.0 / p_.fps - busySeconds);
}

}  // namespace engine
