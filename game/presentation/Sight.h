#pragma once
// Where a player can see decoration move. Movers that only change how the
// level looks (sails, swaying crowns, bobbing balloons) ask before doing a
// frame's work, so a level ten times as long costs what is in sight, not
// ten times as much. Nothing is seen while no picture is drawn (a headless
// run).
//
// The camera's pose read during a frame is the last frame's (the camera rig
// places it in the late frame), so the view is widened by a margin, and
// whatever stands near the camera counts as seen in every direction: a
// camera that swings round or cuts to a near spot finds the pieces there
// already up to date.
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace scenery {

// World units added round every piece, and the distance from the camera
// within which a piece counts as seen whichever way the camera looks.
inline constexpr float kSightMargin = 6.0f;
inline constexpr float kSightNear = 40.0f;

// Whether a picture is drawn at all this frame (a window or an offscreen
// target is open, with a camera to draw from).
bool Watched();
// Whether a sphere may show in this frame's picture or the next one's.
bool MayBeSeen(glm::vec3 center, float radius);

// How a mover asks: works out once how far its drawn pieces reach from its
// origin and whether anything under it takes part in physics (a collider or
// a body), which must move whether seen or not, as races touch it.
class Watch {
 public:
  // `extra` is how far the mover itself may take its pieces from where they
  // stand (an offset it adds), on top of their bounds.
  bool Seen(const engine::GameObject& mover, float extra = 0.0f);

 private:
  bool looked_ = false;
  bool measured_ = false;
  bool physical_ = false;
  float reach_ = 0.0f;
};

}  // namespace scenery
