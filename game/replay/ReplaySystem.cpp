#include "game/replay/ReplaySystem.h"

#include <algorithm>
#include <vector>

#include "engine/content/Fingerprint.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/foundations/views/Random.h"
#include "game/levels/LevelSystem.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/VehicleKind.h"
#include "game/replay/BitCast.h"

namespace {
// The seams are the process's: the latest engine's system holds them.
ReplaySystem* g_attached = nullptr;
}  // namespace

ReplaySystem::~ReplaySystem() {
  if (!engine_) return;
  engine_->sceneLoading.Remove(loadingToken_);
  if (g_attached != this) return;
  g_attached = nullptr;
  SteeringFeed::Install(nullptr);
  Orbek::Random::Random::SetSeedTap(nullptr);
}

void ReplaySystem::Attach(engine::Engine& engine, std::string contentVersion) {
  if (engine_) return;
  engine_ = &engine;
  contentVersion_ = std::move(contentVersion);
  loadingToken_ = engine.sceneLoading.Add(
      [this](const engine::BuildEntry& entry, engine::LoadSceneMode mode) { Loading(entry, mode); });
  g_attached = this;
  SteeringFeed::Install([this](const SteeringReading& read) { return Steer(read); });
  Orbek::Random::Random::SetSeedTap([this](std::string_view stream, std::uint64_t seed) { return Seed(stream, seed); });
}

void ReplaySystem::Play(Replay replay) {
  playing_ = std::move(replay);
  tape_.reset();
  inLevel_ = false;
  playedFinish_ = false;
  nextFrame_ = 0;
  outcome_ = {};
}

void ReplaySystem::Loading(const engine::BuildEntry& entry, engine::LoadSceneMode mode) {
  if (mode == engine::LoadSceneMode::Single) {
    // The level is left: a race not finished is not kept.
    tape_.reset();
    inLevel_ = false;
    return;
  }
  auto* levels = engine_->FindObjectOfType<LevelSystem>();
  if (!levels) return;
  const auto& names = levels->Levels();
  if (std::find(names.begin(), names.end(), entry.name) == names.end()) return;
  if (playing_ && (inLevel_ || playedFinish_)) return;  // one race per replay
  inLevel_ = true;
  loadStep_ = engine_->time().physicsStepCount;
  engine::TimeState& time = engine_->time();
  auto& physics = engine_->Subsystem<engine::PhysicsWorld>();
  if (playing_) {
    outcome_.level = entry.name;
    physics.SetInterpolation(playing_->interpolated);
    engine_->SetClock({playing_->gameTime, playing_->fixedTime, playing_->accumulator,
                       playing_->frames.empty() ? time.deltaTime : playing_->frames.front()});
    nextFrame_ = 1;
    seedsLeft_.clear();
    for (const Replay::Seed& s : playing_->seeds) seedsLeft_[s.stream].push_back(s.seed);
    return;
  }
  const engine::Engine::LoopClock clock = engine_->Clock();
  Replay r;
  r.contentVersion = contentVersion_;
  r.level = entry.name;
  r.stage = SaveGameSystem::Data().currentStage;
  r.stepSeconds = time.fixedDeltaTime;
  r.interpolated = physics.Interpolation();
  r.gameTime = clock.time;
  r.fixedTime = clock.fixedTime;
  r.accumulator = clock.accumulator;
  r.startStep = -1;
  tape_ = std::move(r);
}

void ReplaySystem::BeginFrame() {
  // The load's own frame comes first: loads run before this hook.
  if (tape_ && inLevel_) {
    if (tape_->frames.size() < Replay::kMaxFrames) tape_->frames.push_back(engine_->time().deltaTime);
    else tape_.reset();  // longer than any race: not kept
  }
}

std::optional<float> ReplaySystem::NextFrame() {
  if (!playing_ || !inLevel_ || playedFinish_ || nextFrame_ >= playing_->frames.size()) return std::nullopt;
  return playing_->frames[nextFrame_++];
}

int ReplaySystem::StepIndex() const { return static_cast<int>(engine_->time().physicsStepCount - loadStep_); }

SteeringReading ReplaySystem::Steer(const SteeringReading& read) {
  if (!inLevel_ || !engine_ || !engine_->time().inPhysicsStep) return read;
  const int k = StepIndex();
  if (playing_) {
    SteeringReading given;
    if (k >= 0 && k < static_cast<int>(playing_->steps.size()))
      given = {playing_->steps[static_cast<std::size_t>(k)].steering, playing_->steps[static_cast<std::size_t>(k)].held};
    if (given.steering != 0.0f && outcome_.startStep < 0) outcome_.startStep = k;
    return given;
  }
  if (!tape_ || k < 0 || k >= static_cast<int>(Replay::kMaxSteps)) return read;
  if (tape_->steps.size() <= static_cast<std::size_t>(k)) tape_->steps.resize(static_cast<std::size_t>(k) + 1);
  tape_->steps[static_cast<std::size_t>(k)] = {read.steering, read.held};
  if (read.steering != 0.0f && tape_->startStep < 0) tape_->startStep = k;
  return read;
}

std::uint64_t ReplaySystem::Seed(std::string_view stream, std::uint64_t seed) {
  if (!inLevel_) return seed;
  if (playing_) {
    auto it = seedsLeft_.find(stream);
    if (it == seedsLeft_.end() || it->second.empty()) return seed;
    const std::uint64_t given = it->second.front();
    it->second.pop_front();
    return given;
  }
  if (tape_ && tape_->seeds.size() < Replay::kMaxSeeds) tape_->seeds.push_back({std::string(stream), seed});
  return seed;
}

std::uint8_t ReplaySystem::RacersCheck() {
  std::uint32_t h = 2166136261u;
  auto mix = [&](float f) {
    std::uint32_t bits = BitCast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 16777619u;
    }
  };
  for (Player* p : engine::FindObjectsOfType<Player>()) {
    const glm::vec3 at = p->transform().position();
    mix(at.x);
    mix(at.y);
    mix(at.z);
    if (Vehicle* v = p->CurrentVehicle()) mix(v->Speed());
  }
  h ^= h >> 16;
  return static_cast<std::uint8_t>(h ^ (h >> 8));
}

void ReplaySystem::PhysicsStep(float) {
  if (!inLevel_) return;
  const int k = StepIndex();
  if (k < 0 || k >= static_cast<int>(Replay::kMaxSteps)) return;
  const std::uint8_t check = RacersCheck();
  if (playing_) {
    if (outcome_.firstDifference < 0 && static_cast<std::size_t>(k) < playing_->trace.size() &&
        playing_->trace[static_cast<std::size_t>(k)] != check)
      outcome_.firstDifference = k;
    return;
  }
  if (!tape_) return;
  if (tape_->trace.size() <= static_cast<std::size_t>(k)) tape_->trace.resize(static_cast<std::size_t>(k) + 1);
  tape_->trace[static_cast<std::size_t>(k)] = check;
  if (tape_->steps.size() < tape_->trace.size()) tape_->steps.resize(tape_->trace.size());
  // The ghost's path: the human racer from the start of the race on.
  if (tape_->startStep < 0 || k < tape_->startStep) return;
  auto* controller = engine_->FindObjectOfType<PlayerController>();
  Player* human = controller ? controller->GetComponent<Player>() : nullptr;
  if (!human) return;
  const std::string kind = human->CurrentVehicle() ? KindName(*human->CurrentVehicle()) : "Car";
  auto found = std::find(tape_->kinds.begin(), tape_->kinds.end(), kind);
  if (found == tape_->kinds.end()) {
    if (tape_->kinds.size() >= Replay::kMaxKinds) return;
    tape_->kinds.push_back(kind);
    found = tape_->kinds.end() - 1;
  }
  Replay::Pose pose;
  pose.at = Replay::Pose::Quantize(human->transform().position());
  pose.kind = static_cast<std::uint8_t>(found - tape_->kinds.begin());
  // One pose per step from the start: a step the racer was missing in
  // repeats the last one.
  const std::size_t want = static_cast<std::size_t>(k - tape_->startStep) + 1;
  while (tape_->path.size() < want) tape_->path.push_back(pose);
}

void ReplaySystem::Finished(int place, int racers, const std::string& line) {
  if (!inLevel_) return;
  const int k = StepIndex();
  inLevel_ = false;
  if (playing_) {
    playedFinish_ = true;
    outcome_.finished = true;
    outcome_.place = place;
    outcome_.racers = racers;
    outcome_.finishStep = k;
    outcome_.line = line;
    return;
  }
  if (!tape_) return;
  Replay r = std::move(*tape_);
  tape_.reset();
  if (r.startStep < 0) return;  // cannot happen: the race starts at the first steering
  r.place = place;
  r.racers = racers;
  r.finishStep = k;
  r.line = line.size() > 256 ? line.substr(0, 256) : line;
  // Every step up to the finish has its steering and its check; the
  // finish's own step comes before its check is taken.
  const std::size_t steps = static_cast<std::size_t>(k) + 1;
  r.steps.resize(std::max(r.steps.size(), steps));
  r.trace.resize(r.steps.size());
  if (onRecorded) onRecorded(r);
}

std::string ContentVersion(const std::string& contentRoot) { return engine::content::Fingerprint(contentRoot); }
