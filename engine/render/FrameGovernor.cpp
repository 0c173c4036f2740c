#include "engine/render/FrameGovernor.h"

#include <algorithm>
#include <cmath>

namespace engine {

FrameGovernor::FrameGovernor(FrameGovernorSettings settings) : s_(settings), scale_(settings.highest) {}

void FrameGovernor::Reset(float scale) {
  scale_ = std::clamp(scale, s_.lowest, s_.highest);
  average_ = -1;
  calm_ = 0;
  wait_ = 1;
  sinceRise_ = -1;
}

void FrameGovernor::Observe(double seconds) {
  if (!(seconds >= 0)) return;
  const double aim = s_.budget * s_.headroom;
  // A tenth of each new frame: a few frames' memory, enough to ride over
  // timer jitter without hiding a lasting change.
  average_ = average_ < 0 ? seconds : average_ * 0.9 + seconds * 0.1;
  if (sinceRise_ >= 0) ++sinceRise_;
  if (seconds > s_.budget) {
    // Late: fall now, by the square root of the overshoot (the pixels go
    // with the square of the scale), at least a little and never in one
    // plunge, since part of a frame does not shrink with its pixels.
    const double factor = std::clamp(std::sqrt(aim / seconds), 0.7, 0.95);
    scale_ = std::max(s_.lowest, static_cast<float>(scale_ * factor));
    // Soon after a rise: that rise was one step too many.
    if (sinceRise_ >= 0 && sinceRise_ <= s_.calmFrames) wait_ = std::min(wait_ * 2, s_.longestWait);
    sinceRise_ = -1;
    calm_ = 0;
    average_ = std::max(average_, aim);
    return;
  }
  if (seconds > aim || average_ > aim) {
    calm_ = 0;
    return;
  }
  if (sinceRise_ > s_.calmFrames * 4) {
    // Long settled after a rise: the next ones may come sooner again.
    wait_ = std::max(1, wait_ / 2);
    sinceRise_ = -1;
  }
  if (++calm_ < s_.calmFrames * wait_ || scale_ >= s_.highest) return;
  const float next = std::min(s_.highest, scale_ + s_.riseStep);
  // Up only when the frames at the new scale are expected to fit, were all
  // of their work to grow with the pixels.
  const double ratio = static_cast<double>(next) / static_cast<double>(scale_);
  calm_ = 0;
  if (average_ * ratio * ratio > aim) return;
  scale_ = next;
  sinceRise_ = 0;
}

}  // namespace engine
