#include "game/session/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "game/race/PlayerController.h"
#include "game/track/Booster.h"
#include "game/track/Obstacle.h"

namespace session {
namespace {

using engine::PointerEvent;

constexpr float kLookAhead = 28.0f;    // units of track the pilot plans over
constexpr float kObstacleClear = 2.2f; // sideways gap it keeps from an obstacle's centre
constexpr float kBoosterReach = 3.5f;  // how far sideways it goes for a booster

void Push(PointerEvent::Type type, glm::vec2 at) {
  engine::Input::PushPointer({type, 1, at});
}

// Where the pilot wants to be sideways: away from the nearest obstacle ahead,
// toward a booster ahead when it is in reach, otherwise where it is.
float ChooseLane(glm::vec3 p) {
  auto& e = engine::Engine::Current();
  float lane = p.x;
  float nearestObstacle = kLookAhead;
  for (Obstacle* o : e.FindObjectsOfType<Obstacle>()) {
    glm::vec3 q = o->transform().position();
    float ahead = q.z - p.z;
    if (ahead < 0.5f || ahead > nearestObstacle) continue;
    if (std::abs(q.x - p.x) > kObstacleClear) continue;
    nearestObstacle = ahead;
    // Pass on the side with more room toward the track's centre line.
    lane = (q.x > 0.0f) ? q.x - kObstacleClear - 0.3f : q.x + kObstacleClear + 0.3f;
  }
  if (nearestObstacle < kLookAhead) return lane;
  float nearestBooster = kLookAhead;
  for (Booster* b : e.FindObjectsOfType<Booster>()) {
    glm::vec3 q = b->transform().position();
    float ahead = q.z - p.z;
    if (ahead < 1.0f || ahead > nearestBooster || std::abs(q.x - p.x) > kBoosterReach) continue;
    nearestBooster = ahead;
    lane = q.x;
  }
  return lane;
}

}  // namespace

float Autopilot::SteerToward(glm::vec3 position, glm::vec3 velocity, float targetX) {
  // Proportional on the sideways error, damped by the sideways speed so the
  // racer settles on the lane instead of weaving across it.
  float error = targetX - position.x;
  float steer = 0.35f * error - 0.25f * velocity.x;
  return std::clamp(steer, -1.0f, 1.0f);
}

void Autopilot::Release() {
  if (!fingerDown_) return;
  Push(PointerEvent::Type::Up, pressAt_);
  fingerDown_ = false;
}

bool Autopilot::TapContinue() {
  if (tapCooldown_ > 0) {
    --tapCooldown_;
    return false;
  }
  for (engine::UiButton* b : engine::Engine::Current().FindObjectsOfType<engine::UiButton>()) {
    const std::string& n = b->gameObject().Name();
    if (n.find("Continue") == std::string::npos) continue;
    auto* rect = b->GetComponent<engine::UiRect>();
    if (!rect) continue;
    Release();
    glm::vec2 at = rect->ScreenBox().Center();
    engine::Input::PushPointer({PointerEvent::Type::Down, 2, at});
    engine::Input::PushPointer({PointerEvent::Type::Up, 2, at});
    tapCooldown_ = 30;  // a tap that opens a new screen needs a moment
    return true;
  }
  return false;
}

void Autopilot::Steer() {
  auto& e = engine::Engine::Current();
  PlayerController* pc = e.FindObjectOfType<PlayerController>();
  engine::Joystick* stick = e.FindObjectOfType<engine::Joystick>();
  if (!pc || !stick) {
    Release();
    return;
  }
  auto* rect = stick->GetComponent<engine::UiRect>();
  if (!rect) return;
  glm::vec3 p = pc->transform().position();
  glm::vec3 v{0.0f};
  if (auto* body = pc->GetComponent<engine::Rigidbody>()) v = body->velocity();
  float steer = SteerToward(p, v, ChooseLane(p));
  // The first touch must steer (a zero input never starts the race).
  if (std::abs(steer) < 0.05f) steer = steer < 0 ? -0.05f : 0.05f;

  engine::UiBox box = rect->ScreenBox();
  float scale = 1.0f;
  if (auto* canvas = rect->GetCanvas()) scale = canvas->Scale();
  if (!fingerDown_) {
    pressAt_ = {box.Center().x, box.min.y + box.Size().y * 0.7f};
    Push(PointerEvent::Type::Down, pressAt_);
    fingerDown_ = true;
  }
  Push(PointerEvent::Type::Move, pressAt_ + glm::vec2(steer * stick->radius * scale, 0.0f));
}

void Autopilot::Step() {
  if (TapContinue()) return;
  Steer();
}

}  // namespace session
