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
#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {
class Component;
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
  // Decoration (nothing under it takes part in physics) is driven from the
  // scenery's own list, walked only while a picture is drawn, so a headless
  // run or a long level's frames pay nothing for pieces nobody sees. True
  // once, on the mover's first frame: it is now on that list, and notes its
  // frame hook empty so that the engine stops calling it (calls from the
  // list get false and do the frame's work).
  bool HandOver(engine::Component& mover);

 private:
  bool handed_ = false;
  bool looked_ = false;
  bool measured_ = false;
  bool physical_ = false;
  float reach_ = 0.0f;
  void Look(const engine::GameObject& mover);
};

// The list decoration is driven from, as the frame's steps are done (just
// before the engine's frame hooks).
class Decoration final : public engine::EngineSubsystem {
 public:
  void Add(engine::Component& mover);
  void StepsDone(float blend) override;

 private:
  std::vector<engine::ObjectId> movers_;
  std::size_t kept_ = 0;
};

}  // namespace scenery
