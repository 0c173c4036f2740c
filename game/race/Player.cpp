#include "game/race/Player.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/tasks/CustomYields.h"
#include "game/race/ColorScheme.h"
#include "game/race/PlayerHit.h"
#include "game/race/PlayerStartedPlaying.h"
#include "game/race/RacerBehind.h"

RACER_REGISTER_COMPONENT(Player);

using Orbek::Tasks::RetriggerBehaviour;

void Player::Describe(engine::TypeBuilder<Player>& t) {
  t.Field("vehicleParent", &Player::vehicleParent)
      .Field("colorScheme", &Player::colorScheme)
      .Field("switchDelay", &Player::switchDelay)
      .Field("boostDuration", &Player::boostDuration)
      .Field("onSwitched", &Player::onSwitched)
      .Method("Boost", &Player::Boost)
      .Method("Drive", &Player::Drive);
}

void Player::OnCreate() {
  // Content being edited or checked builds racers too; they must not join a race.
  if (!engine::Application::IsPlaying()) return;

  EventBus::Subscribe<PlayerStartedPlaying>(this, [this](PlayerStartedPlaying&) { isPlaying = true; });

  if (Vehicle* vehicle = VehicleParent().GetComponentInChildren<Vehicle>()) {
    TakeIntoUse(*vehicle);
  } else {
    engine::Log::Errorf("Racer '{}' has no Vehicle under '{}'; it cannot drive", gameObject().Path(),
                        VehicleParent().gameObject().Path());
  }

  switchTask.emplace(
      this, [this](VehicleTemplate vehicle, glm::vec3 origin) { return SwitchSequence(std::move(vehicle), origin); },
      RetriggerBehaviour::Ignore);
  boostTask.emplace(this, [this] { return BoostSequence(); }, RetriggerBehaviour::RunParallel);
}

engine::Transform& Player::VehicleParent() const {
  engine::Transform* parent = vehicleParent.Get();
  return parent ? *parent : transform();
}

namespace {
// A vehicle's colliders are what enter track triggers, and some triggers
// ask for the human racer by tag ("Player"): the vehicle wears its racer's
// tag wherever it has none of its own, whichever vehicle a gate swapped in.
void WearTag(engine::Transform& t, const std::string& tag) {
  if (t.gameObject().CompareTag("Untagged")) t.gameObject().SetTag(tag);
  for (engine::Transform* child : t.children()) WearTag(*child, tag);
}
}  // namespace

void Player::TakeIntoUse(Vehicle& vehicle) {
  currentVehicle = &vehicle;
  if (!gameObject().CompareTag("Untagged")) WearTag(vehicle.transform(), gameObject().Tag());
  if (colorScheme) vehicle.SetColorScheme(*colorScheme);
  else engine::Log::Warningf("Racer '{}' has no colorScheme; its vehicle keeps its material colours", gameObject().Path());
  vehicle.SetBody(GetComponent<engine::Rigidbody>());
}

void Player::SetColors(std::shared_ptr<const ColorScheme> colors) {
  colorScheme = std::move(colors);
  if (Vehicle* vehicle = CurrentVehicle(); vehicle && colorScheme) vehicle->SetColorScheme(*colorScheme);
}

void Player::Drive(float steering) {
  if (!isPlaying) return;
  if (Vehicle* vehicle = CurrentVehicle()) vehicle->Drive(steering);
}

float Player::Handicap() const {
  Vehicle* vehicle = CurrentVehicle();
  return vehicle ? vehicle->Handicap() : 1.0f;
}

void Player::SetHandicap(float handicap) {
  if (Vehicle* vehicle = CurrentVehicle()) vehicle->SetHandicap(handicap);
}

void Player::Boost() {
  if (boostTask) boostTask->Run();
}

engine::Sequence Player::BoostSequence() {
  Vehicle* vehicle = CurrentVehicle();
  if (!vehicle) co_return;
  vehicle->SetNumBoosts(vehicle->NumBoosts() + 1);
  co_yield std::make_shared<Orbek::CustomYields::Wait>(boostDuration);
  // The vehicle in use now: a switch meanwhile carried the count over.
  if (Vehicle* now = CurrentVehicle()) now->SetNumBoosts(now->NumBoosts() - 1);
}

void Player::Switch(VehicleTemplate vehicle, glm::vec3 switchOrigin) {
  if (switchTask) switchTask->Run(std::move(vehicle), switchOrigin);
}

engine::Sequence Player::SwitchSequence(VehicleTemplate vehicle, glm::vec3 switchOrigin) {
  onSwitched.Invoke();
  co_yield std::make_shared<Orbek::CustomYields::Wait>(switchDelay);
  SpawnVehicle(vehicle, switchOrigin);
}

void Player::SpawnVehicle(const VehicleTemplate& vehicle, glm::vec3 switchOrigin) {
  if (!vehicle) return;
  Vehicle* old = CurrentVehicle();
  const float oldSpeed = old ? old->Speed() : 0.0f;
  const int oldBoosts = old ? old->NumBoosts() : 0;

  // The copy is made before the old vehicle goes, so a template without a
  // Vehicle (or one that fails to build) leaves the racer driving.
  engine::GameObject* spawned = engine::Engine::Current().Spawn(*vehicle, &VehicleParent());
  Vehicle* next = spawned->GetComponentInChildren<Vehicle>();
  if (!next) {
    engine::Log::Errorf("Vehicle template '{}' has no Vehicle; racer '{}' keeps its vehicle", vehicle->path,
                        gameObject().Path());
    engine::Destroy(spawned);
    return;
  }
  if (old) {
    // A vehicle placed on the racer's own object (or on the parent itself)
    // goes alone; taking its object would take the racer.
    engine::GameObject& oldObject = old->gameObject();
    if (&oldObject == &gameObject() || &oldObject == &VehicleParent().gameObject()) engine::Destroy(old);
    else engine::Destroy(&oldObject);
  }

  TakeIntoUse(*next);
  next->SetSpeed(oldSpeed);
  next->SetNumBoosts(oldBoosts);
  next->SetSwitchOrigin(switchOrigin);
  OnSwitched.Invoke(next);
}

void Player::OnEnable() {
  if (!engine::Application::IsPlaying()) return;
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  world.SetActivationReach(kActivationReach);
  world.AddActivationAnchor(transform());
}

void Player::OnDisable() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (auto* world = e ? e->FindSubsystem<engine::PhysicsWorld>() : nullptr) world->RemoveActivationAnchor(transform());
}

void Player::OnCollisionBegin(const engine::Collision& collision) {
  Player* other = RacerOf(collision.rigidbody);
  if (!other) return;
  OnCollidedWithPlayer.Invoke(other);
  EventBus::Send(std::make_shared<PlayerHit>(this, other));
}
