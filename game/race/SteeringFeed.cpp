#include "game/race/SteeringFeed.h"

#include <utility>

namespace {
SteeringFeed::Tap& Installed() {
  static SteeringFeed::Tap tap;
  return tap;
}
}  // namespace

SteeringReading SteeringFeed::Pass(const SteeringReading& read) { return Installed() ? Installed()(read) : read; }

void SteeringFeed::Install(Tap tap) { Installed() = std::move(tap); }
