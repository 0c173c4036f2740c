#pragma once
// Keeps the shown camera's view of what it looks at clear, on the object of
// the camera brain, after the brain has placed the camera each late frame:
//   - the groups marked with a HideObjects helper (gate panels and posts,
//     signs, banners) that cross the line of sight to the look-at target, or
//     stand in the picture no farther than just beyond the target (what the
//     racer is driving through and the camera is about to pass through), are moved to the hidden layer that the camera leaves
//     out, and put back on their own layers once they are clear;
//   - the loose pieces of a broken wall are not drawn while they cross the
//     line of sight or fly in the nearer half of the way to the target
//     (only drawing changes: they still collide);
//   - the camera is kept out of solid scenery: seen from the target, a
//     camera behind a collider of `solidLayers` (barriers, the roof over the
//     road, the run-out's end) comes forward to just short of it.
// The marked groups are read once, at the start: they stand still.
//
// Content: {"type": "ClearSight", "sightMargin": 0.4, "solidLayers": 256, "keepOut": 0.5}
#include <glm/glm.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Bounds.h"

namespace engine {
class CameraBrain;
class GameObject;
class Transform;
}  // namespace engine
class HideObjects;

class ClearSight : public engine::Component {
 public:
  float sightMargin = 0.4f;   // added round a group when testing the line of sight
  int solidLayers = 0;        // layer mask (bit n for layer n) of the scenery the camera stays out of
  float keepOut = 0.5f;       // how far short of solid scenery the camera stops
  float targetHeight = 0.8f;  // the line of sight ends this far above the target's origin
  float reach = 3.0f;         // pieces up to this far beyond the target's depth count as in the way

  // Whether the group marked by `marker` is hidden now.
  bool IsHidden(const HideObjects& marker) const;
  int HiddenCount() const;

  void OnStart() override;
  void OnLateFrame() override;
  static void Describe(engine::TypeBuilder<ClearSight>& t);

 private:
  struct Group {
    engine::Ref<HideObjects> marker;
    engine::Bounds bounds;
    bool hidden = false;
    std::uint32_t run = 0;
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> layers;  // each object's own layer, while hidden
  };
  static constexpr std::size_t kRun = 16;
  struct Run {
    engine::Bounds bounds;  // of its groups
    std::vector<std::uint32_t> members;
    int hidden = 0;
  };
  void Collect();
  struct View {
    glm::vec3 eye, target, forward, right, up;
    float racerDepth = 0, targetDepth = 0, tanHalfWidth = 0, tanHalfHeight = 0;
  };
  // Whether a box reaches into the picture's slice from the lens to `depth`.
  static bool InSlice(const engine::Bounds& box, const View& view, float depth);
  bool InTheWay(const Group& g, const View& view) const;
  bool Covers(const engine::Bounds& piece, const View& view) const;
  // Without a view (nothing followed) every piece is drawn.
  void KeepPiecesClear(const View* view) const;
  // Certainly not in the way: a cheap look that InTheWay would agree with;
  // for a box round several groups whose centres lie up to
  // `spreadOfCentres` from its own, for every one of them.
  bool Clear(const engine::Bounds& bounds, const View& view, float spreadOfCentres = 0.0f) const;
  void Hide(Group& g);
  void Show(Group& g);

  engine::Ref<engine::CameraBrain> brain;
  std::vector<Group> groups;
  std::vector<Run> runs;
  std::vector<std::uint32_t> looked;  // scratch of a frame
};
