#pragma once
// Holds the desktop loop to a frame rate when the display does not: with
// vsync working, presenting a frame waits for the display and nothing more
// is needed; where the driver ignores it (software GL, a virtual display,
// a minimised window) the game would draw hundreds of frames a second, so
// the pacer waits out the rest of each frame at the cap instead.
//
// Whether vsync works is seen, not believed: it holds when no recent frame
// (its work and presenting) took much less than one refresh.
//
// A frame that presented nothing (a still screen: the picture did not
// change) has no vsync to wait on: it waits out the rest of a frame at the
// cap, or of one refresh without a cap, and does not count as a sign
// that vsync fails.
#include <array>

namespace engine {

struct FramePacing {
  int fps = 60;             // the cap; 0 for none
  bool alwaysCap = false;   // cap even while vsync holds (a rate asked for)
  bool vsync = false;       // the window asked the driver to wait for the display
  int refreshHz = 60;       // the display's rate (0: unknown, taken as 60)
};

class FramePacer {
 public:
  explicit FramePacer(FramePacing pacing) : p_(pacing) {}

  // Seconds to wait after a frame whose work and presenting took
  // `busySeconds`, before the next frame begins.
  double WaitAfter(double busySeconds, bool presented = true);
  bool VsyncHolds() const;
  const FramePacing& Pacing() const { return p_; }

 private:
  static constexpr int kWindow = 20;  // frames looked at
  FramePacing p_;
  std::array<double, kWindow> recent_{};
  int seen_ = 0;
};

}  // namespace engine
