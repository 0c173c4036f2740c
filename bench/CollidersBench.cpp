// One physics step (a whole frame) with N box colliders on one object, for
// N = 100 to 800: the cost per collider should stay flat as N grows.
//
//   Static:    an object without a body, N boxes in a grid on the ground, a
//              racer driving across them.
//   Body:      one dynamic body of N boxes resting on the ground.
//   Kinematic: one kinematic body of N boxes moved every step.
//   Triggers:  an object without a body, N trigger boxes, a racer driving
//              through them.
//   InTrigger: the body of Body inside one large trigger (a zone of the track).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace {

enum Mode { Static, Body, Kinematic, Triggers, InTrigger };

struct Drive : engine::Component {
  engine::Rigidbody* body = nullptr;
  float t = 0;
  void OnStart() override { body = GetComponent<engine::Rigidbody>(); }
  void OnPhysicsStep() override {
    t += 0.02f;
    // Back and forth across the grid.
    body->SetVelocity({8.0f * std::cos(0.5f * t), body->velocity().y, 0});
  }
};

struct Mover : engine::Component {
  float t = 0;
  void OnPhysicsStep() override {
    t += 0.02f;
    GetComponent<engine::Rigidbody>()->MovePosition({3.0f * std::sin(t), 0.5f, 0});
  }
};

struct Counter : engine::Component {
  int hits = 0;
  void OnTriggerBegin(engine::Collider&) override { ++hits; }
  void OnCollisionStay(const engine::Collision&) override { ++hits; }
};

void ManyColliders(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  {
    engine::Engine::CreationBatch batch(eng);
    auto* ground = eng.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});

    auto* many = eng.CreateObject("Many");
    const bool body = mode == Body || mode == InTrigger;
    many->transform().SetPosition({0, body ? 0.5f : 0.0f, 0});
    if (body || mode == Kinematic) {
      auto* rb = many->AddComponent<engine::Rigidbody>();
      rb->SetKinematic(mode == Kinematic);
      if (mode == Kinematic) many->AddComponent<Mover>();
    }
    many->AddComponent<Counter>();
    for (int i = 0; i < n; ++i) {
      auto* box = many->AddComponent<engine::BoxCollider>();
      box->SetCenter({(i % side) * 1.0f - side * 0.5f, mode == Static ? 0.05f : 0.45f, (i / side) * 1.0f - side * 0.5f});
      box->SetSize({0.9f, mode == Static ? 0.1f : 0.9f, 0.9f});
      box->SetTrigger(mode == Triggers);
    }

    if (mode == InTrigger) {
      auto* zone = eng.CreateObject("Zone");
      zone->transform().SetPosition({0, 1, 0});
      auto* box = zone->AddComponent<engine::BoxCollider>();
      box->SetSize({100, 4, 100});
      box->SetTrigger(true);
    }
    if (mode == Static || mode == Triggers) {
      auto* racer = eng.CreateObject("Racer");
      racer->transform().SetPosition({0, 0.8f, 0});
      auto* rb = racer->AddComponent<engine::Rigidbody>();
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      racer->AddComponent<Drive>();
      racer->AddComponent<engine::BoxCollider>()->SetSize({1.4f, 0.6f, 2.8f});
    }
  }
  eng.RunFrames(50);
  for (auto _ : state) eng.Frame();
  state.counters["perCollider_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ManyColliders)
    ->ArgNames({"mode", "n"})
    ->ArgsProduct({{Static, Body, Kinematic, Triggers, InTrigger}, {100, 200, 400, 800}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
