#pragma once
// Picks the share of the window's resolution the 3D scene is drawn at from
// how long frames take, so a weak device keeps its frame rate: frames aim
// at `headroom` of the budget (the display's frame time). A late frame
// lowers the scale at once, by as much as its lateness asks (the pixels
// drawn go with the square of the scale); a rise is one small step after a
// long run of frames with room to spare, and only when the step is
// expected to fit. A rise that turns out too much makes the next one wait
// twice as long, so a scale on the edge does not swing up and down.
//
// A picture drawn smaller is stretched over the window, and the stretch
// costs the same whatever the scale (`stretch`, seconds, measured by the
// renderer): where a lower scale would not pay for it (near full scale,
// or where frames at a lower scale took longer than at full scale, from
// work the scale cannot cut) the scene is drawn at full scale and not
// stretched at all.
//
//   FrameGovernor governor({.budget = 1.0 / 60});
//   governor.Observe(frameSeconds);  // each drawn frame's work
//   float scale = governor.Scale();  // lowest..1
namespace engine {

struct FrameGovernorSettings {
  double budget = 1.0 / 60.0;  // seconds a frame may take
  double headroom = 0.8;       // frames aim at this share of the budget
  float lowest = 0.5f;
  float highest = 1.0f;
  float riseStep = 0.05f;
  int calmFrames = 45;         // frames with room to spare before a rise
  int longestWait = 16;        // times calmFrames at most, after rises that failed
  double stretch = 0;          // seconds a picture below full scale spends stretched
};

class FrameGovernor {
 public:
  explicit FrameGovernor(FrameGovernorSettings settings = {});
  // One drawn frame's work, in seconds.
  void Observe(double seconds);
  float Scale() const { return scale_; }
  // Starts again from `scale` (the budget changed, a level began).
  void Reset(float scale);
  const FrameGovernorSettings& Settings() const { return s_; }
  // What stretching a smaller picture over the window costs, once known.
  void SetStretch(double seconds);

 private:
  // What a frame of `seconds` at the present scale would take at `scale`.
  double Expected(double seconds, float scale) const;

  FrameGovernorSettings s_;
  float scale_;
  double average_ = -1;  // recent frames, smoothed; negative until the first
  int calm_ = 0;         // frames in a row with room to spare
  int wait_ = 1;         // calmFrames times this before the next rise
  int sinceRise_ = -1;   // frames since the last rise; negative for none pending
  double full_ = -1;       // frames at full scale, smoothed; negative until one
  double below_ = 0;       // frames since the scale last changed below full, smoothed
  int belowFrames_ = 0;    // how many of them
  double belowWas_ = -1;   // below_ when a lower scale proved slower; negative when not
  int belowAge_ = 0;       // frames since
};

}  // namespace engine
