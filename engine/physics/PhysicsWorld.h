#pragma once
// The simulation of one engine, as an engine subsystem. Each physics step,
// after every component's OnPhysicsStep:
//   1. colliders and bodies added, removed or changed since the last step are
//      brought in; static and kinematic poses are taken from the transforms;
//   2. Bullet advances by one fixed step;
//   3. dynamic poses are written back to the transforms;
//   4. trigger and collision begin/stay/end go to the components involved.
// Bodies and colliders join it by themselves when they are enabled.
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

struct PhysicsWorldImpl;
class Rigidbody;
class Transform;

class PhysicsWorld final : public EngineSubsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current engine.
  static PhysicsWorld& Current() { return Engine::Current().Subsystem<PhysicsWorld>(); }

  void PhysicsStep(float dt) override;
  void BeginFrame() override;
  void StepsDone(float blend) override;

  // Drawn frames between physics steps: with interpolation on, the frame's
  // code and the renderer see each simulated body at its pose between the
  // last two steps, `blend` of the way (a frame rate that is not a multiple
  // of the step rate then shows no judder); the steps themselves see the
  // simulated poses. Off by default: headless runs see exactly the
  // simulation. A transform moved by code between steps is a teleport, as
  // ever, and is not blended.
  void SetInterpolation(bool on);
  bool Interpolation() const;

  // Brings pending changes and moved static and kinematic colliders into the
  // simulation now.
  void Sync();
  // The same, skipped when nothing the world mirrors has changed since the
  // last sync or step (the queries call it).
  void SyncForQuery();

  // Bodies far from everything that matters need not be simulated. With a
  // reach set (metres, 0 for none, the default) and anchors given (the
  // racers), a body whose box lies farther than the reach from every anchor
  // leaves the simulation and comes back, as it was, once an anchor is
  // within reach again: out of it, it does not move, queries and contacts do
  // not see it (its contacts end, and begin again when it returns), and
  // code that moves its transform meanwhile has it where it put it on its
  // return. A body asleep when it left comes back asleep. Bodies are looked
  // at a few at a time, each every few steps, so the reach should leave a
  // margin of a few steps' travel. Without anchors nothing is held.
  void SetActivationReach(float metres);
  float ActivationReach() const;
  void AddActivationAnchor(Transform& anchor);
  void RemoveActivationAnchor(Transform& anchor);
  // Whether `body` is out of the simulation for being out of reach.
  bool IsHeldOutOfReach(const Rigidbody& body) const;

  PhysicsWorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace engine
