#include "game/session/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/economy/CurrencyPickup.h"
#include "game/economy/UnlockView.h"
#include "game/race/VehicleKind.h"
#include "game/track/Booster.h"
#include "game/track/Finish.h"
#include "game/track/Fly.h"
#include "game/track/Obstacle.h"
#include "game/track/Transformer.h"
#include "game/track/Turret.h"
#include "game/track/Wall.h"

namespace {

using engine::PointerEvent;

// Sizes of the pieces as the track templates build them, plus the racer's
// own half width (1.3 wide): how far off centre still counts as a hit.
constexpr float kRacerHalfWidth = 0.65f;
constexpr float kCrateClear = 0.6f + kRacerHalfWidth + 0.6f;  // a crate's half size, the racer's, some air
constexpr float kBoosterReach = 2.0f + kRacerHalfWidth - 0.9f; // well inside the 4-wide pad
// Coins are worth a small detour: a row about on the lane it is heading
// for, never one across the road.
constexpr float kCoinReach = 0.5f + kRacerHalfWidth;
constexpr float kCoinNear = 1.4f;
constexpr float kWallHalf = 4.0f + kRacerHalfWidth + 0.3f;     // the 8-wide brick wall
// Inside a gate's 5.9-wide opening with a car's width to spare.
constexpr float kGateHalf = 2.9f - kRacerHalfWidth - 0.25f;
// Gates are seen from further than the form's sight: a pair needs room to
// cross the road.
constexpr float kGateSight = 40.0f;
// Below this a crate is one of a barricade's light boxes.
constexpr float kLightMass = 10.0f;
// The road is 12 wide; lanes the pilot considers, keeping off the barriers.
constexpr float kLaneMax = 4.8f;
constexpr float kLaneStep = 0.4f;
// Sideways reach: turning in, crossing over and settling, the racer moves
// about one unit sideways per 3 units along the track.
constexpr float kAlongPerSideways = 3.0f;
// Progress check: less than this many units along z in a second is stuck.
constexpr float kStuckProgress = 2.0f;
constexpr double kStuckWindow = 1.0;
constexpr double kFreeFor = 0.8;
constexpr int kButtonLookInterval = 10;  // frames between looks for a continue button

void Push(PointerEvent::Type type, glm::vec2 at) { engine::Input::PushPointer({type, 1, at}); }

// Broken walls drop their component and destroyed pieces their object: both
// read as gone.
bool Alive(const Autopilot::Piece& p) { return engine::Object::Lookup(p.id) != nullptr; }

}  // namespace

Autopilot::Autopilot() = default;

float Autopilot::SteerToward(glm::vec3 position, glm::vec3 velocity, float targetX) {
  // Proportional on the sideways error, damped by the sideways speed so the
  // racer settles on the lane instead of weaving across it.
  float error = targetX - position.x;
  float steer = 0.9f * error - 0.12f * velocity.x;
  return std::clamp(steer, -1.0f, 1.0f);
}

float Autopilot::ChooseLane(glm::vec3 p, float current, const std::vector<Piece>& pieces, const Form& form) {
  return ChooseLane(p, current, pieces, form, Drives{});
}

float Autopilot::ChooseLane(glm::vec3 p, float current, const std::vector<Piece>& pieces, const Form& form,
                            const Drives& drives) {
  float best = current, bestCost = std::numeric_limits<float>::max();
  // A vehicle that steers less needs more road to move over: a car (30
  // degrees) moves one unit sideways per 3 along, a rocket (12) per 7.5.
  const float alongPerSideways = kAlongPerSideways * 30.0f / std::clamp(drives.steering, 5.0f, 30.0f);
  // What a piece is and how near it lies does not depend on the lane: it is
  // worked out once, and each lane only measures how far off it passes (the
  // same sums in the same order, so the same lane wins).
  struct Near {
    Piece::Kind kind;
    float x;       // the piece's place across the road
    float reach;   // how far sideways the racer gets before it
    float weight;  // what it adds to a lane it touches, by its nearness
  };
  static thread_local std::vector<Near> near;
  near.clear();
  for (const Piece& piece : pieces) {
    const float ahead = piece.at.z - p.z;
    // Over the road a flyer meets only the gates; a tank shoots light
    // boxes and walls out of its way.
    if (drives.flies && piece.kind != Piece::Kind::Gate) continue;
    if (drives.shoots && ((piece.kind == Piece::Kind::Crate && piece.light) || piece.kind == Piece::Kind::Wall))
      continue;
    // Crates are always seen in time to dodge, however short-sighted the form.
    float horizon = piece.kind == Piece::Kind::Crate ? std::max(form.lookAhead, 12.0f) : form.lookAhead;
    if (piece.kind == Piece::Kind::Gate) horizon = kGateSight;
    if (ahead < 0.3f || ahead > horizon) continue;
    const float nearness = 1.0f - ahead / (horizon + 1.0f);
    float weight = 0;
    switch (piece.kind) {
      case Piece::Kind::Crate:
        weight = 100.0f * (1.0f + nearness);
        break;
      case Piece::Kind::Wall:
        if (!piece.wanted) continue;
        weight = 6.0f * (0.5f + nearness);
        break;
      case Piece::Kind::Booster:
        if (!piece.wanted) continue;
        weight = 5.0f * (0.5f + nearness);
        break;
      case Piece::Kind::Coin:
        if (!(std::abs(piece.at.x - current) < kCoinNear)) continue;
        weight = 0.5f * (0.5f + nearness);
        break;
      case Piece::Kind::Gate:
        if (!piece.wanted) continue;
        weight = 20.0f * (0.5f + nearness);
        break;
    }
    // Where the racer will be sideways when it gets there.
    near.push_back({piece.kind, piece.at.x, ahead / alongPerSideways, weight});
  }
  const int lanes = static_cast<int>(std::round(2 * kLaneMax / kLaneStep));
  for (int i = 0; i <= lanes; ++i) {
    const float lane = -kLaneMax + kLaneStep * static_cast<float>(i);
    // Moving costs a little, and so does leaving the lane already chosen, so
    // the pilot does not dither between two equal lanes.
    float cost = 0.12f * std::abs(lane - p.x) + 0.04f * std::abs(lane);
    if (std::abs(lane - current) > 0.3f) cost += 0.6f;
    for (const Near& n : near) {
      const float x = p.x + std::clamp(lane - p.x, -n.reach, n.reach);
      const float off = std::abs(x - n.x);
      switch (n.kind) {
        case Piece::Kind::Crate:
          if (off < kCrateClear) cost += n.weight;
          break;
        case Piece::Kind::Wall:
          if (off < kWallHalf) cost += n.weight;
          break;
        case Piece::Kind::Booster:
          // Aim for the middle of the pad: a grazing pass is easily missed.
          if (off < kBoosterReach) cost -= n.weight * (1.0f - 0.5f * off / kBoosterReach);
          break;
        case Piece::Kind::Coin:
          if (off < kCoinReach) cost -= n.weight;
          break;
        case Piece::Kind::Gate:
          // The chosen gate of a pair pulls harder than anything but a crate.
          if (off > kGateHalf) cost += n.weight;
          break;
      }
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = lane;
    }
  }
  return best;
}

namespace {

Autopilot::KindTraits TraitsOf(const VehicleTemplate& kind) {
  Autopilot::KindTraits t;
  if (std::unique_ptr<Vehicle> v = DescribedVehicle(kind)) {
    t.speed = v->speed;
    t.boostFactor = v->BoostFactor();
    t.drives.steering = v->maxSteeringAngle;
  }
  t.drives.flies = CarriesComponent(kind, "Fly");
  t.drives.shoots = CarriesComponent(kind, "Turret");
  return t;
}

}  // namespace

float Autopilot::RateStretch(const KindTraits& kind, float gateX, float fromZ, float toZ,
                             const std::vector<Piece>& pieces) {
  float seconds = (toZ - fromZ) / std::max(kind.speed, 1.0f);
  if (kind.drives.flies) return seconds;  // over it all, pads included
  // What lies on the gate's side of the road (or across its middle) counts:
  // a racer through a gate mostly stays on that side.
  const float steerPenalty = 30.0f / std::clamp(kind.drives.steering, 5.0f, 45.0f);
  for (const Piece& piece : pieces) {
    if (piece.at.z < fromZ || piece.at.z >= toZ) continue;
    if (piece.at.x * gateX < 0 && std::abs(piece.at.x) > 1.0f) continue;
    switch (piece.kind) {
      case Piece::Kind::Booster:
        // A pad is worth about a second to a car; less to a kind boosts do little for.
        seconds -= 0.9f * std::clamp((kind.boostFactor - 1.0f) / 0.5f, 0.0f, 1.5f);
        break;
      case Piece::Kind::Crate:
        if (piece.light) seconds += kind.drives.shoots ? 0.0f : 0.08f;  // a box of a barricade
        else seconds += 0.3f * steerPenalty;                        // gone round, or clipped
        break;
      default:
        break;
    }
  }
  return seconds;
}

void Autopilot::ChooseGates() {
  auto& e = engine::Engine::Current();
  std::vector<Transformer*> pairs = e.FindObjectsOfType<Transformer>();
  std::sort(pairs.begin(), pairs.end(),
            [](Transformer* a, Transformer* b) { return a->transform().position().z < b->transform().position().z; });
  Finish* finish = e.FindObjectOfType<Finish>();
  const float finishZ = finish ? finish->transform().position().z : 1e4f;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    TransformerGate* gates[2] = {pairs[i]->leftGate.Get(), pairs[i]->rightGate.Get()};
    if (!gates[0] || !gates[1]) continue;
    const float from = pairs[i]->transform().position().z;
    const float to = i + 1 < pairs.size() ? pairs[i + 1]->transform().position().z : finishZ;
    float rating[2];
    for (int g = 0; g < 2; ++g)
      rating[g] = RateStretch(TraitsOf(gates[g]->Vehicle()), gates[g]->transform().position().x, from, to, pieces_);
    const int better = rating[0] <= rating[1] ? 0 : 1;
    // One draw per pair, in the pairs' order along the track.
    const int take = random_.NextFloat() < form_.gateSkill ? better : 1 - better;
    for (int g = 0; g < 2; ++g)
      pieces_.push_back({Piece::Kind::Gate, gates[g]->transform().position(), gates[g]->Id(), g == take});
  }
}

void Autopilot::NewRace(PlayerController& controller) {
  auto& e = engine::Engine::Current();
  controller_ = &controller;
  stick_ = e.FindObjectOfType<engine::Joystick>();
  // This race's form. Draws happen in a fixed order (form, then one per
  // piece in scene order), so a seed replays the same decisions.
  const float sight = random_.NextFloat();
  form_.lookAhead = skill_.lookAhead.Draw(sight);
  form_.boosterChance = skill_.boosterChance.Draw(random_.NextFloat());
  form_.wallChance = skill_.wallChance.Draw(random_.NextFloat());
  form_.gateSkill = skill_.gateSkill.Draw(random_.NextFloat());
  pieces_.clear();
  for (Obstacle* o : e.FindObjectsOfType<Obstacle>()) {
    auto* rb = o->GetComponent<engine::Rigidbody>();
    const bool light = rb && !rb->isKinematic() && rb->mass() < kLightMass;
    pieces_.push_back({Piece::Kind::Crate, o->transform().position(), o->Id(), true, light});
  }
  for (Booster* b : e.FindObjectsOfType<Booster>())
    pieces_.push_back({Piece::Kind::Booster, b->transform().position(), b->Id(),
                       random_.NextFloat() < form_.boosterChance});
  // Coins take no draw: adding them leaves every other decision of a seed as it was.
  for (CurrencyPickup* c : e.FindObjectsOfType<CurrencyPickup>())
    pieces_.push_back({Piece::Kind::Coin, c->transform().position(), c->Id(), true});
  for (Wall* w : e.FindObjectsOfType<Wall>())
    pieces_.push_back({Piece::Kind::Wall, w->transform().position(), w->Id(),
                       random_.NextFloat() < form_.wallChance});
  ChooseGates();
  crates_.clear();
  byZ_.clear();
  for (std::uint32_t i = 0; i < pieces_.size(); ++i) (pieces_[i].kind == Piece::Kind::Crate ? crates_ : byZ_).push_back(i);
  std::stable_sort(byZ_.begin(), byZ_.end(), [&](std::uint32_t a, std::uint32_t b) { return pieces_[a].at.z < pieces_[b].at.z; });
  crateFeed_ = std::make_unique<engine::TransformFeed>();
  crateOf_.clear();
  for (std::uint32_t i : crates_)
    if (auto* c = static_cast<engine::Component*>(engine::Object::Lookup(pieces_[i].id))) {
      crateFeed_->Watch(c->transform());
      crateOf_.emplace(&c->transform(), i);
    }
  gone_.assign(pieces_.size(), false);
  drivesOf_ = {};
  lane_ = controller.transform().position().x;
  watchZ_ = controller.transform().position().z;
  watchAt_ = e.time().time;
  freeUntil_ = -1.0;
  freeSide_ = 1.0f;
  late_.clear();
  handsOff_ = false;
}

float Autopilot::Delayed(float steer, float frameTime) {
  const auto frames = static_cast<std::size_t>(std::lround(skill_.reaction / std::max(frameTime, 1e-4f)));
  if (frames == 0) return steer;
  late_.push_back(steer);
  if (late_.size() <= frames) {
    // Not reacting yet: the finger rests where it went down, just off
    // centre so that the touch starts the race.
    return late_.front() < 0 ? -0.05f : 0.05f;
  }
  const float out = late_.front();
  late_.pop_front();
  return out;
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
  tapCooldown_ = kButtonLookInterval;
  auto& e = engine::Engine::Current();
  auto* ui = e.FindSubsystem<engine::UiSystem>();
  if (screenDwell_ > 0) {
    // A bar still filling is worth watching to its end.
    for (UnlockView* view : e.FindObjectsOfType<UnlockView>())
      if (view->IsActiveAndEnabled() && view->Filling()) {
        waitingFor_ = {};
        return false;
      }
  }
  for (engine::UiButton* b : e.FindObjectsOfType<engine::UiButton>()) {
    const std::string& n = b->gameObject().Name();
    // The screens' continue buttons and an advert's close button.
    if ((n.find("Continue") == std::string::npos && n != "Close Advert") || !b->IsActiveAndEnabled()) continue;
    auto* rect = b->GetComponent<engine::UiRect>();
    if (!rect) continue;
    glm::vec2 at = rect->ScreenBox().Center();
    // A screen shown over another covers its button: tap only what a finger would reach.
    if (ui && ui->HandlerAt(at) != b) continue;
    if (screenDwell_ > 0) {
      const double now = e.time().unscaledTime;
      if (b->Id() != waitingFor_) {
        waitingFor_ = b->Id();
        seenAt_ = now;
      }
      if (now - seenAt_ < screenDwell_) return false;
    }
    waitingFor_ = {};
    Release();
    engine::Input::PushPointer({PointerEvent::Type::Down, 2, at});
    engine::Input::PushPointer({PointerEvent::Type::Up, 2, at});
    tapCooldown_ = 30;  // a tap that opens a new screen needs a moment
    return true;
  }
  return false;
}

void Autopilot::Steer() {
  auto& e = engine::Engine::Current();
  PlayerController* pc = controller_.Get();
  if (!pc) {
    // A new level (or none yet): look once per frame until one is loaded.
    pc = e.FindObjectOfType<PlayerController>();
    if (pc) NewRace(*pc);
  }
  engine::Joystick* stick = stick_.Get();
  if (!pc || !stick || !stick->IsActiveAndEnabled()) {
    Release();
    return;
  }
  auto* rect = stick->GetComponent<engine::UiRect>();
  if (!rect) return;
  if (handsOff_) return;
  if (skill_.idle && pc->IsPlaying()) {
    // The touch has started the race; from here on the stick reads zero.
    Release();
    handsOff_ = true;
    return;
  }

  const glm::vec3 p = pc->transform().position();
  glm::vec3 v{0.0f};
  if (auto* body = pc->GetComponent<engine::Rigidbody>()) v = body->velocity();
  const double now = e.time().time;
  if (pc->IsPlaying() && now - watchAt_ >= kStuckWindow) {
    // Pinned against something (a crate it clipped, another racer): steer
    // hard toward the roomier side for a moment, the other side next time.
    if (p.z - watchZ_ < kStuckProgress) {
      const bool again = now - freeUntil_ < kStuckWindow + 0.1;
      freeSide_ = again ? -freeSide_ : (p.x > 0 ? -1.0f : 1.0f);
      freeUntil_ = now + kFreeFor;
    }
    watchZ_ = p.z;
    watchAt_ = now;
  }
  float steer;
  if (now < freeUntil_) {
    steer = freeSide_;
  } else {
    Drives drives;
    if (Vehicle* vehicle = pc->GetComponent<Player>()->CurrentVehicle()) {
      if (!(drivesOf_ == vehicle->Id()) || drivesStructure_ != e.StructureVersion()) {
        drivesOf_ = vehicle->Id();
        drivesStructure_ = e.StructureVersion();
        drives_.flies = vehicle->GetComponentInChildren<Fly>() != nullptr;
        drives_.shoots = vehicle->GetComponentInChildren<Turret>() != nullptr;
      }
      drives = drives_;
      drives.steering = vehicle->maxSteeringAngle;
    }
    // Only what is ahead within the longest sight counts: the lanes are
    // weighed against that, not against the whole level's pieces.
    Look(p, std::max({form_.lookAhead, 12.0f, kGateSight}));
    lane_ = ChooseLane(p, lane_, inSight_, form_, drives);
    steer = SteerToward(p, v, lane_);
  }
  if (skill_.idle) steer = 0.05f;
  steer = Delayed(steer, static_cast<float>(e.time().deltaTime));
  // The first touch must steer (a zero input never starts the race).
  if (std::abs(steer) < 0.05f) steer = steer < 0 ? -0.05f : 0.05f;

  engine::UiBox box = rect->ScreenBox();
  float scale = 1.0f;
  if (auto* canvas = rect->GetCanvas()) scale = canvas->Scale();
  if (!fingerDown_) {
    // Where a thumb rests: low in the steering region, below the racer (the
    // stick is drawn under the finger and would cover it), the ring's
    // bottom on the region's lower edge.
    const float ring = stick->radius * scale;
    pressAt_ = {box.Center().x, std::max(box.Center().y, box.max.y - ring)};
    Push(PointerEvent::Type::Down, pressAt_);
    fingerDown_ = true;
  }
  Push(PointerEvent::Type::Move, pressAt_ + glm::vec2(steer * stick->radius * scale, 0.0f));
}

void Autopilot::Look(glm::vec3 p, float sight) {
  found_.clear();
  auto inReach = [&](const Piece& piece) {
    const float ahead = piece.at.z - p.z;
    return ahead >= 0.3f && ahead <= sight;
  };
  // Patrolling and shoved crates move: plan around where they are now.
  if (crateFeed_)
    crateFeed_->Drain([&](engine::Transform& t) {
      for (auto [at, end] = crateOf_.equal_range(&t); at != end; ++at) pieces_[at->second].at = t.position();
    });
  for (std::uint32_t i : crates_) {
    if (gone_[i] || !inReach(pieces_[i])) continue;
    if (!Alive(pieces_[i])) {
      gone_[i] = true;
      continue;
    }
    found_.push_back(i);
  }
  // The same test as inReach's near end, which holds from some piece on.
  const auto from = std::partition_point(byZ_.begin(), byZ_.end(), [&](std::uint32_t i) { return pieces_[i].at.z - p.z < 0.3f; });
  for (auto it = from; it != byZ_.end() && pieces_[*it].at.z - p.z <= sight; ++it) {
    const std::uint32_t i = *it;
    if (gone_[i] || !inReach(pieces_[i])) continue;
    if (!Alive(pieces_[i])) {
      gone_[i] = true;
      continue;
    }
    found_.push_back(i);
  }
  // In the order of pieces_: the lanes' costs add up piece by piece, and the
  // same sum in the same order picks the same lane.
  std::sort(found_.begin(), found_.end());
  inSight_.clear();
  for (std::uint32_t i : found_) inSight_.push_back(pieces_[i]);
}

void Autopilot::Step() {
  if (TapContinue()) return;
  Steer();
}
