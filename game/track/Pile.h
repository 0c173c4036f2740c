#pragma once
// A heavy stack of slices (each slice a rigid body) kept lined up over the
// pile's centre. A collider staying in the pile's trigger volume draws the
// pile toward its object; once centred on it the pile switches that object
// off and releases one slice: every slice drops in turn, the first one held
// is let go for good (it stays where it fell), the rest settle and freeze
// again one after another. Releasing the last slice switches the pile off.
//
// Per physics step and collider staying inside, with d the horizontal
// distance from the pile to the collider's object:
//   d <= 0.01   unlock, step onto it, switch it off, activate
//   d <  0.95   stop and close 5 * step length of the gap (a tenth at 0.02 s)
//   otherwise   nothing; heights never count
//
// Activation: pile lock (x, z) on, every held slice dropped with a 0.15 s
// pause each, the first let go, 0.4 s, every other slice frozen with a
// 0.15 s pause each, the pile's locks restored and its mass reset to 10000.
// Which colliders can reach the trigger, and so what serves as a target, is
// the level's choice of layers.
#include <list>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Rigidbody.h"

class Pile : public engine::Component {
 public:
  static constexpr float kMass = 10000;
  static constexpr float kCentred = 0.01f;
  static constexpr float kDrawRadius = 0.95f;
  static constexpr float kDrawRate = 5;         // per second
  static constexpr float kSlicePause = 0.15f;   // seconds, after each slice dropped or frozen
  static constexpr float kReleasePause = 0.4f;  // seconds, after the first slice is let go

  std::vector<engine::Ref<engine::Rigidbody>> Slices;  // set in the editor, bottom or top first as the level likes

  int Count() const { return static_cast<int>(slicesList.size()); }
  const std::list<engine::Ref<engine::Rigidbody>>& Held() const { return slicesList; }

  // Starts one activation (also bindable to inspector events).
  void ActivateSlices();
  // target - origin on the horizontal plane.
  static glm::vec3 Direction(glm::vec3 target, glm::vec3 origin);

  void OnStart() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnLateFrame() override;

  static void Describe(engine::TypeBuilder<Pile>& t);

 private:
  engine::Sequence Activation();
  void MoveBy(glm::vec3 offset);

  std::list<engine::Ref<engine::Rigidbody>> slicesList;
  engine::Ref<engine::Rigidbody> _rb;
};
