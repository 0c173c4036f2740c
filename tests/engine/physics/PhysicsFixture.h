#pragma once
// A small world for physics tests: boxes, spheres and bodies made in one
// line, and a component that writes down every contact it hears about.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace physicstest {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Transform;

// Records contacts as "kind:other" where other is the other collider's
// object name (triggers) or the other party's object name (collisions).
class ContactLog : public engine::Component {
 public:
  std::vector<std::string> events;
  std::vector<Collision> collisions;  // copies, pointers not to be used later
  std::function<void(const std::string& kind, Collider* other, const Collision* c)> onEvent;

  void OnTriggerBegin(Collider& o) override { Trigger("trigger-begin", o); }
  void OnTriggerStay(Collider& o) override { Trigger("trigger-stay", o); }
  void OnTriggerEnd(Collider& o) override { Trigger("trigger-end", o); }
  void OnCollisionBegin(const Collision& c) override { Hit("collision-begin", c); }
  void OnCollisionStay(const Collision& c) override { Hit("collision-stay", c); }
  void OnCollisionEnd(const Collision& c) override { Hit("collision-end", c); }

  int Count(const std::string& event) const {
    int n = 0;
    for (auto& e : events) n += e == event;
    return n;
  }
  // Events without the stays, which depend on how long contacts last.
  std::vector<std::string> Edges() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.find("-stay") == std::string::npos) out.push_back(e);
    return out;
  }

 private:
  void Trigger(const char* kind, Collider& o) {
    events.push_back(std::string(kind) + ":" + o.gameObject().Name());
    if (onEvent) onEvent(kind, &o, nullptr);
  }
  void Hit(const char* kind, const Collision& c) {
    events.push_back(std::string(kind) + ":" + (c.gameObject ? c.gameObject->Name() : "?"));
    collisions.push_back(c);
    if (onEvent) onEvent(kind, c.collider, &c);
  }
};

struct PhysicsTest : ::testing::Test {
  PhysicsTest() {
    eng.SetFixedFrameTime(0.02f);
    engine::Physics::ResetSettings();
  }
  ~PhysicsTest() override { engine::Physics::ResetSettings(); }

  GameObject* Object(const std::string& name, glm::vec3 position, Transform* parent = nullptr) {
    GameObject* o = eng.CreateObject(name, parent);
    o->transform().SetPosition(position);
    return o;
  }
  BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size, Transform* parent = nullptr) {
    auto* b = Object(name, position, parent)->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
  }
  SphereCollider* Sphere(const std::string& name, glm::vec3 position, float radius, Transform* parent = nullptr) {
    auto* s = Object(name, position, parent)->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    return s;
  }
  // A floating body (no gravity) with a sphere, for driving through things.
  Rigidbody* Mover(const std::string& name, glm::vec3 position, float radius = 0.5f) {
    auto* s = Sphere(name, position, radius);
    auto* rb = s->gameObject().AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    return rb;
  }
  // A loose unit crate with its body, made as one object; `sleeps` lets it
  // sleep once it rests.
  Rigidbody* Prop(const std::string& name, glm::vec3 position, bool sleeps) {
    engine::Engine::CreationBatch batch(eng);
    auto* rb = Box(name, position, {1, 1, 1})->gameObject().AddComponent<Rigidbody>();
    rb->SetSleepWhenResting(sleeps);
    return rb;
  }
  BoxCollider* Ground(const std::string& name = "ground") { return Box(name, {0, -0.5f, 0}, {40, 1, 40}); }
  ContactLog* Log(GameObject* o) { return o->AddComponent<ContactLog>(); }
  ContactLog* Log(engine::Component* c) { return Log(&c->gameObject()); }

  void Steps(int n) { eng.RunFrames(n); }

  engine::Engine eng;
};

}  // namespace physicstest
