#include "game/track/Pile.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/foundations/tasks/CustomYields.h"

RACER_REGISTER_COMPONENT(Pile);

using engine::RigidbodyConstraints;

namespace {

// Only vertical motion is free.
constexpr RigidbodyConstraints kSliceLock =
    RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation;
// The pile may rise, sink and turn while its slices drop, not wander.
constexpr RigidbodyConstraints kPileLock = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ;

std::shared_ptr<Orbek::CustomYields::Wait> Pause(float seconds) {
  return std::make_shared<Orbek::CustomYields::Wait>(seconds);
}

}  // namespace

void Pile::Describe(engine::TypeBuilder<Pile>& t) {
  t.Field("Slices", &Pile::Slices).Method("ActivateSlices", &Pile::ActivateSlices);
}

glm::vec3 Pile::Direction(glm::vec3 target, glm::vec3 origin) {
  glm::vec3 d = target - origin;
  // Without the height, the length is the horizontal distance and MoveBy never lifts or lowers the
  // pile.
  d.y = 0;
  return d;
}

void Pile::OnStart() {
  _rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* rb = _rb.Get()) rb->SetMass(kMass);
  for (const engine::Ref<engine::Rigidbody>& slice : Slices) {
    if (engine::Rigidbody* s = slice.Get()) s->SetConstraints(kSliceLock);
    // Empty references are listed too, so they count in Count() and use up an activation like a
    // real slice.
    slicesList.push_back(slice);
  }
}

void Pile::MoveBy(glm::vec3 offset) {
  if (engine::Rigidbody* rb = _rb.Get()) rb->MovePosition(rb->position() + offset);
  else transform().SetPosition(transform().position() + offset);
}

void Pile::OnTriggerStay(engine::Collider& other) {
  engine::GameObject& target = other.gameObject();
  const glm::vec3 offset = Direction(target.transform().position(), transform().position());
  const float d = glm::length(offset);
  engine::Rigidbody* rb = _rb.Get();
  if (d <= kCentred) {
    if (rb) rb->SetConstraints(RigidbodyConstraints::None);
    MoveBy(offset);
    target.SetActive(false);
    ActivateSlices();
  } else if (d < kDrawRadius) {
    if (rb) rb->SetVelocity(glm::vec3(0.0f));
    // At a 0.02 s step a gap of 0.5 shrinks by 0.05 to 0.45, so the approach slows as the pile
    // gets near.
    MoveBy(offset * engine::Time::FixedDeltaTime() * kDrawRate);
  }
}

void Pile::ActivateSlices() { StartRoutine(Activation()); }

engine::Sequence Pile::Activation() {
  engine::Rigidbody* rb = _rb.Get();
  const RigidbodyConstraints locks = rb ? rb->constraints() : RigidbodyConstraints::None;
  if (rb) rb->SetConstraints(kPileLock);

  // The slices are walked by copy: a second activation running beside this
  // one may take slices off the list meanwhile.
  std::vector<engine::Ref<engine::Rigidbody>> held(slicesList.begin(), slicesList.end());
  for (const engine::Ref<engine::Rigidbody>& slice : held) {
    if (engine::Rigidbody* s = slice.Get()) {
      s->SetKinematic(false);
      s->SetConstraints(kSliceLock);
    }
    co_yield Pause(kSlicePause);
  }
  // With nothing left to let go (an empty pile, or a twin activation that
  // took the last one) the routine only settles what is there.
  if (!slicesList.empty()) slicesList.pop_front();
  co_yield Pause(kReleasePause);
  held.assign(slicesList.begin(), slicesList.end());
  for (const engine::Ref<engine::Rigidbody>& slice : held) {
    if (engine::Rigidbody* s = slice.Get()) s->SetKinematic(true);
    co_yield Pause(kSlicePause);
  }
  if (slicesList.empty()) gameObject().SetActive(false);
  rb = _rb.Get();
  if (rb) {
    rb->SetConstraints(locks);
    rb->SetMass(kMass);
  }
}

void Pile::OnLateFrame() {
  // Held out of every racer's reach, the pile and its slices stand still:
  // nothing to line up (a long level's far piles cost nothing per frame).
  if (engine::Rigidbody* rb = _rb.Get(); rb && engine::PhysicsWorld::Current().IsHeldOutOfReach(*rb)) return;
  const glm::vec3 at = transform().position();
  for (const engine::Ref<engine::Rigidbody>& slice : slicesList) {
    engine::Rigidbody* s = slice.Get();
    if (!s) continue;
    engine::Transform& t = s->transform();
    const glm::vec3 p = t.position();
    t.SetPosition({at.x, p.y, at.z});
  }
}
