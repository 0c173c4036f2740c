// Objects coming and going from inside contact callbacks, the way a race
// destroys projectiles, switches off pickups and breaks walls. Under the
// sanitizers this catches the world touching anything already gone; in any
// build it checks that the world still agrees with the objects afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"

using namespace physicstest;

namespace {

struct Rng {
  unsigned state = 2024;
  unsigned Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  float Unit() { return static_cast<float>(Next() % 10000) / 10000.0f; }
};

TEST_F(PhysicsTest, ChangesFromInsideCallbacksNeverReachDeadObjects) {
  Rng rng;
  Ground();
  std::vector<engine::Ref<GameObject>> pool;
  auto spawn = [&] {
    glm::vec3 p(rng.Unit() * 10 - 5, 1 + rng.Unit() * 4, rng.Unit() * 10 - 5);
    GameObject* o = Object("body", p);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetVelocity({rng.Unit() * 6 - 3, 0, rng.Unit() * 6 - 3});
    Box("part", p, {0.6f, 0.6f, 0.6f}, &o->transform());
    if (rng.Next() % 2) Sphere("part", p + glm::vec3(0, 0.5f, 0), 0.3f, &o->transform());
    if (rng.Next() % 3 == 0) Box("sensor", p, {1.5f, 1.5f, 1.5f}, &o->transform())->SetTrigger(true);
    Log(o);
    pool.push_back(o);
  };
  for (int i = 0; i < 8; ++i) {
    auto* t = Box("zone", {rng.Unit() * 10 - 5, 1, rng.Unit() * 10 - 5}, {2, 2, 2});
    t->SetTrigger(true);
    Log(t);
  }
  for (int i = 0; i < 20; ++i) spawn();

  int events = 0;
  auto chaos = [&](const std::string&, Collider* other, const Collision*) {
    ++events;
    if (!other) return;
    GameObject& o = other->gameObject();
    Rigidbody* rb = other->attachedRigidbody();
    switch (rng.Next() % 24) {
      case 0: engine::Destroy(&o); break;
      case 1: o.SetActive(false); break;
      case 2: if (rb) rb->SetKinematic(!rb->isKinematic()); break;
      case 3: other->SetTrigger(!other->isTrigger()); break;
      case 4: o.SetLayer(static_cast<int>(rng.Next() % 3)); break;
      case 5: if (rb) engine::Destroy(rb); break;
      case 6: Box("extra", o.transform().position(), {0.3f, 0.3f, 0.3f}, &o.transform()); break;
      case 7: engine::Physics::OverlapSphere(o.transform().position(), 2); break;
      default: break;
    }
  };
  for (int step = 0; step < 300; ++step) {
    for (auto* log : eng.FindObjectsOfType<ContactLog>(true)) log->onEvent = chaos;
    if (step % 10 == 0) {
      // Bring some back and keep the crowd up.
      for (auto& ref : pool)
        if (GameObject* o = ref.Get(); o && !o->ActiveSelf() && rng.Next() % 2) o->SetActive(true);
      std::erase_if(pool, [](auto& r) { return !r.Alive(); });
      while (pool.size() < 20) spawn();
      engine::Physics::SetLayerCollision(1, 2, step % 20 == 0);
    }
    Steps(1);
    for (auto* log : eng.FindObjectsOfType<ContactLog>(true)) {
      log->events.clear();
      log->collisions.clear();
    }
  }
  EXPECT_GT(events, 100);

  // Calm again, with everything switched back on: the world must agree with
  // the objects that are left. Every live collider is found, and nothing
  // destroyed or switched off is.
  for (auto* log : eng.FindObjectsOfType<ContactLog>(true)) log->onEvent = nullptr;
  for (auto& ref : pool)
    if (GameObject* o = ref.Get()) o->SetActive(true);
  Steps(2);
  std::vector<Collider*> live = eng.FindObjectsOfType<Collider>();
  std::vector<Collider*> found = engine::Physics::OverlapSphere({0, 0, 0}, 1e5f);
  std::sort(live.begin(), live.end());
  std::sort(found.begin(), found.end());
  EXPECT_GT(live.size(), 20u);
  EXPECT_EQ(found, live);
}

}  // namespace
