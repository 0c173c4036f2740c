// One physics step of a race-sized scene, through the engine and through a
// bare Bullet world holding the same bodies and shapes. Game / BareBullet is
// the cost of our layer (transform sync, contact walk, callbacks).
//
// The scene: 80 ground tiles and 20 blocks (static), 30 trigger boxes on the
// lanes, and 6 racers, each a body with three child colliders (two boxes and
// a capsule) driven around its own circular lane by setting its velocity
// every step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"

namespace {

// Lanes are indexed 0 to kRacers - 1 in both physics benchmarks, and the triggers are dealt out
// over the same count.
constexpr int kRacers = 6;
constexpr int kTriggers = 30;
constexpr float kOmega = 0.5f;  // radians per second around the lane
constexpr float kPi = 3.14159265f;

// The racers' lanes have radii 10, 14, 18, 22, 26 and 30, so even the outermost stays inside the
// ring of blocks at 38.
float LaneRadius(int i) { return 10.0f + 4.0f * static_cast<float>(i); }

// Velocity that keeps a racer on its circle, vertical speed left to physics.
glm::vec3 LaneVelocity(glm::vec3 p, float radius, float vy) {
  // The angle runs from +z towards +x, hence atan2(x, z). It has to match the sin for x and cos
  // for z used to place racers and triggers, or the tangent would point off the lane.
  float r = std::sqrt(p.x * p.x + p.z * p.z);
  float theta = std::atan2(p.x, p.z);
  glm::vec3 tangent(std::cos(theta), 0, -std::sin(theta));
  glm::vec3 outward(std::sin(theta), 0, std::cos(theta));
  // The forward speed comes from the lane's radius, not from the current distance r, so each racer
  // keeps its own constant pace. The second term steers back to the circle: on lane 2 (radius 18)
  // a racer at r = 18.5 gets 9 m/s along the lane and 0.5 m/s inwards.
  glm::vec3 v = tangent * (kOmega * radius) + outward * (radius - r);
  v.y = vy;
  return v;
}

// Positions and sizes that both benchmarks build from, so the two worlds stay comparable; a change
// here reaches both. Sizes are full extents, which the Bullet side halves for its box shapes.
struct Layout {
  struct Piece {
    glm::vec3 position, size;
  };
  std::vector<Piece> statics, triggers;
  Layout() {
    // Tile centres run from -45 to 45 in x and -35 to 35 in z, 10 apart and 10 wide, so they meet
    // edge to edge. The centre at -0.5 with height 1 puts the top face at y = 0.
    for (int x = 0; x < 10; ++x)
      for (int z = 0; z < 8; ++z)
        statics.push_back({{-45 + 10.0f * x, -0.5f, -35 + 10.0f * z}, {10, 1, 10}});
    for (int i = 0; i < 20; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / 20;
      statics.push_back({{38 * std::sin(a), 1, 38 * std::cos(a)}, {2, 2, 2}});
    }
    // Trigger j lies at j * 12 degrees on lane j % 6, so every lane gets five of them, 72 degrees
    // apart. Lane 0, for instance, holds j = 0, 6, 12, 18 and 24.
    for (int j = 0; j < kTriggers; ++j) {
      float a = 2 * kPi * static_cast<float>(j) / kTriggers;
      float r = LaneRadius(j % kRacers);
      triggers.push_back({{r * std::sin(a), 1, r * std::cos(a)}, {3, 2, 1}});
    }
  }
};

// ---- through the engine -----------------------------------------------------------

struct LaneDriver : engine::Component {
  // The default fits lane 0 only; the benchmark sets the real radius right after adding the
  // component, before any frame runs.
  float radius = 10;
  engine::Rigidbody* body = nullptr;
  // The pointer is looked up once and then used on each step without a check, so a Rigidbody must
  // be on the same object.
  void OnStart() override { body = GetComponent<engine::Rigidbody>(); }
  void OnPhysicsStep() override {
    // The current vertical speed is passed through, so gravity and ground contact still act
    // although the velocity is overwritten on every step.
    body->SetVelocity(LaneVelocity(transform().position(), radius, body->velocity().y));
  }
};

struct PassCounter : engine::Component {
  int passes = 0;
  void OnTriggerBegin(engine::Collider&) override { ++passes; }
};

void PhysicsStepGame(benchmark::State& state) {
  engine::Engine eng;
  eng.SetFixedFrameTime(0.02f);
  Layout layout;
  {
    // The inner braces end the batch before the first frame runs.
    engine::Engine::CreationBatch batch(eng);
    engine::GameObject* track = eng.CreateObject("Track");
    for (auto& p : layout.statics) {
      auto* o = eng.CreateObject("Piece", &track->transform());
      o->transform().SetPosition(p.position);
      o->AddComponent<engine::BoxCollider>()->SetSize(p.size);
    }
    for (auto& p : layout.triggers) {
      auto* o = eng.CreateObject("Booster", &track->transform());
      o->transform().SetPosition(p.position);
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->SetSize(p.size);
      box->SetTrigger(true);
      o->AddComponent<PassCounter>();
    }
    for (int i = 0; i < kRacers; ++i) {
      float r = LaneRadius(i);
      // Start angles are 60 degrees apart and each racer has its own lane. Racer 1 has radius 14
      // at 60 degrees, so it starts near x = 12.1, z = 7.
      float a = 2 * kPi * static_cast<float>(i) / kRacers;
      auto* racer = eng.CreateObject("Racer");
      // The hull is 0.6 high and centred here, so it starts 0.3 above the ground and drops during
      // the settling frames.
      racer->transform().SetPosition({r * std::sin(a), 0.6f, r * std::cos(a)});
      auto* rb = racer->AddComponent<engine::Rigidbody>();
      // Without this, contacts could tip or turn the racer. The bare Bullet scene does the same
      // with an angular factor of zero.
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      auto* driver = racer->AddComponent<LaneDriver>();
      driver->radius = r;
      auto* vehicle = eng.CreateObject("Vehicle", &racer->transform());
      auto* hull = vehicle->AddComponent<engine::BoxCollider>();
      hull->SetSize({1.4f, 0.6f, 2.8f});
      auto* cabin = eng.CreateObject("Cabin", &vehicle->transform());
      // The cabin and bumper offsets repeat the child transforms of the compound shape in the
      // Bullet version; change both together.
      cabin->transform().SetLocalPosition({0, 0.5f, -0.2f});
      cabin->AddComponent<engine::BoxCollider>()->SetSize({1.0f, 0.4f, 1.2f});
      auto* bumper = eng.CreateObject("Bumper", &vehicle->transform());
      bumper->transform().SetLocalPosition({0, 0, 1.4f});
      auto* cap = bumper->AddComponent<engine::CapsuleCollider>();
      cap->SetRadius(0.3f);
      // The height includes the round ends: 1.4 minus two radii of 0.3 leaves the 0.8 that
      // btCapsuleShapeX takes below. Direction 0 is the x axis there too.
      cap->SetHeight(1.4f);
      cap->SetDirection(0);
    }
  }
  eng.RunFrames(50);  // settle on the ground, outside the measurement
  for (auto _ : state) eng.Frame();
  int passes = 0;
  // A total over the whole run, settling frames included, so it grows with the number of
  // iterations.
  for (auto* c : eng.FindObjectsOfType<PassCounter>()) passes += c->passes;
  state.counters["passes"] = passes;
}
BENCHMARK(PhysicsStepGame)->Name("PhysicsStep/Game")->Unit(benchmark::kMicrosecond);

// ---- bare Bullet ------------------------------------------------------------------

void PhysicsStepBareBullet(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The world keeps pointers to the four objects above, so they are declared first and outlive it.
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Argument 1: static boxes left out of Bullet's per-step update, as our
  // world does; the plain world (0) recomputes every box every step.
  bool tuned = state.range(0) != 0;
  world.setForceUpdateAllAabbs(!tuned);
  Layout layout;
  // Bullet takes raw pointers, and these two lists own what is behind them. Being declared after
  // the world they are destroyed before it, which is why the end of the function takes every
  // object out of the world.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  for (auto& p : layout.statics) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
    // A mass of 0 makes the body static. There is no motion state, so the transform is set by
    // hand, and before the body is added, because adding it computes its box in the broadphase.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z)));
    world.addRigidBody(body.get());
    objects.push_back(std::move(body));
  }
  for (auto& p : layout.triggers) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    // Overlaps are still found and get contacts, but the solver does not push anything apart.
    o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z)));
    // Sensors look at moving bodies only, as any Bullet game would set them up.
    world.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::SensorTrigger);
    // addRigidBody puts static bodies to sleep by itself, while addCollisionObject leaves the
    // object active. With the forced update off, Bullet skips the boxes of inactive objects only,
    // so the triggers have to be put to sleep here.
    if (tuned) o->forceActivationState(ISLAND_SLEEPING);
    objects.push_back(std::move(o));
  }
  std::vector<btRigidBody*> racers;
  for (int i = 0; i < kRacers; ++i) {
    float r = LaneRadius(i);
    float a = 2 * kPi * static_cast<float>(i) / kRacers;
    // The first argument turns off the tree over the child shapes; with three children they are
    // simply tested one by one.
    auto compound = std::make_unique<btCompoundShape>(false, 3);
    // Half extents of the 1.4 x 0.6 x 2.8 hull; the cabin below is halved in the same way.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.7f, 0.3f, 1.4f)));
    compound->addChildShape(btTransform::getIdentity(), shapes.back().get());
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.2f, 0.6f)));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, -0.2f)), shapes.back().get());
    shapes.push_back(std::make_unique<btCapsuleShapeX>(0.3f, 0.8f));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 1.4f)), shapes.back().get());
    btVector3 inertia;
    compound->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(r * std::sin(a), 0.6f, r * std::cos(a))));
    body->setAngularFactor(0);
    // setLinearVelocity does not wake a sleeping body, so a racer must never fall asleep.
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    racers.push_back(body.get());
    // Moving the pointer leaves the shape at the same address, so the body's pointer to it stays
    // valid.
    shapes.push_back(std::move(compound));
    objects.push_back(std::move(body));
  }
  // Does by hand what LaneDriver and the engine's frame do: set all the velocities from the
  // current positions, then advance the world.
  auto step = [&] {
    for (int i = 0; i < kRacers; ++i) {
      btRigidBody* b = racers[static_cast<std::size_t>(i)];
      const btVector3& o = b->getWorldTransform().getOrigin();
      glm::vec3 v = LaneVelocity({o.x(), o.y(), o.z()}, LaneRadius(i), b->getLinearVelocity().y());
      b->setLinearVelocity(btVector3(v.x, v.y, v.z));
    }
    // With zero substeps Bullet advances once by exactly the given time, without its own
    // accumulator or interpolation.
    world.stepSimulation(0.02f, 0, 0.02f);
  };
  // The same 50 steps of settling as in the engine version.
  for (int i = 0; i < 50; ++i) step();
  for (auto _ : state) step();
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(PhysicsStepBareBullet)->Name("PhysicsStep/BareBullet")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- spline projection ---------------------------------------------------------

// One AI driver's look-up per physics step: the nearest point of a 30-point
// path (about 200 m) to a spot near the track.
void SplineProject(benchmark::State& state) {
  engine::Engine eng;
  auto* spline = eng.CreateObject("Path")->AddComponent<engine::Spline>();
  std::vector<glm::vec3> points;
  // A winding line that swings 6 to either side in x and ends at z = 203.
  for (int i = 0; i < 30; ++i) points.push_back({6 * std::sin(i * 0.7f), 0, 7.0f * i});
  spline->SetPoints(points);
  spline->Project({0, 0, 0});  // builds the table, outside the measurement
  float z = 0;
  for (auto _ : state) {
    // The query point moves on by 0.3 per call and starts over once past 200, so one pass takes
    // about 670 calls and the timing covers the whole path instead of one spot.
    z = z > 200 ? 0 : z + 0.3f;
    benchmark::DoNotOptimize(spline->Project({1.5f, 0.5f, z}));
  }
}
BENCHMARK(SplineProject)->Name("Spline/Project")->Unit(benchmark::kMicrosecond);

}  // namespace
