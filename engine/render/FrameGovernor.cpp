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
  full_ = -1;
  belowFrames_ = 0;
  belowWas_ = -1;
}

void FrameGovernor::SetStretch(double seconds) { s_.stretch = seconds > 0 ? seconds : 0; }

double FrameGovernor::Expected(double seconds, float scale) const {
  // The pixels drawn go with the square of the scale; the stretch is paid
  // whole below full scale and not at all at it.
  auto stretched = [&](float k) { return k < s_.highest ? s_.stretch : 0.0; };
  const double ratio = static_cast<double>(scale) / static_cast<double>(scale_);
  return std::max(0.0, seconds - stretched(scale_)) * ratio * ratio + stretched(scale);
}

void FrameGovernor::Observe(double seconds) {
  if (!(seconds >= 0)) return;
  const double aim = s_.budget * s_.headroom;
  // A tenth of each new frame: a few frames' memory, enough to ride over
  // timer jitter without hiding a lasting change.
  average_ = average_ < 0 ? seconds : average_ * 0.9 + seconds * 0.1;
  if (sinceRise_ >= 0) ++sinceRise_;
  const float was = scale_;
  // A frame over twice the budget is a hitch (a load, a first draw), not
  // what the scale costs: kept out of what full and lower scales take.
  if (seconds <= 2 * s_.budget) {
    if (scale_ >= s_.highest) full_ = full_ < 0 ? seconds : full_ * 0.9 + seconds * 0.1;
    else below_ = belowFrames_++ == 0 ? seconds : below_ * 0.9 + seconds * 0.1;
  }
  // What a lower scale showed is forgotten in time: the scene changes.
  if (belowWas_ >= 0 && ++belowAge_ > s_.calmFrames * s_.longestWait) belowWas_ = -1;
  // A while below full scale and slower there than at full scale: the
  // stretch and the work the scale does not cut cost more than the pixels
  // it saves.
  if (scale_ < s_.highest && full_ >= 0 && belowFrames_ >= s_.calmFrames / 3 && below_ > full_ * 1.05) {
    belowWas_ = below_;
    belowAge_ = 0;
    scale_ = s_.highest;
    belowFrames_ = 0;
    calm_ = 0;
    sinceRise_ = -1;
    return;
  }
  if (seconds > s_.budget) {
    // Sharp since a lower scale proved slower: late frames stay sharp
    // until full scale runs clearly slower than that scale did.
    if (scale_ >= s_.highest && belowWas_ >= 0 && full_ <= belowWas_ * 1.1) {
      calm_ = 0;
      return;
    }
    // Late: fall now, by the square root of the overshoot (the pixels go
    // with the square of the scale), at least a little and never in one
    // plunge, since part of a frame does not shrink with its pixels.
    const double pixels = std::max(1e-6, seconds - (scale_ < s_.highest ? s_.stretch : 0.0));
    const double factor = std::clamp(std::sqrt(std::max(0.0, aim - s_.stretch) / pixels), 0.7, 0.95);
    const float lower = std::max(s_.lowest, static_cast<float>(scale_ * factor));
    // Only down where that beats full scale with no stretch at all.
    scale_ = Expected(seconds, lower) < Expected(seconds, s_.highest) ? lower : s_.highest;
    if (scale_ != was) belowFrames_ = 0;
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
  float next = std::min(s_.highest, scale_ + s_.riseStep);
  // Straight to full scale when that is as quick as the step (it drops the
  // stretch).
  if (Expected(average_, s_.highest) <= Expected(average_, next)) next = s_.highest;
  calm_ = 0;
  // Up only when the frames at the new scale are expected to fit, were all
  // of their other work to grow with the pixels.
  if (Expected(average_, next) > aim) return;
  scale_ = next;
  belowFrames_ = 0;
  sinceRise_ = 0;
}

}  // namespace engine
