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

  PhysicsWorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace engine
