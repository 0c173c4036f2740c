#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/RoutineEntry.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Engines nest: a new one becomes current and remembers the one it replaced, which the destructor
// puts back.
Engine::Engine() : previous_(g_current) {
  static std::uint64_t nextId = 1;
  id_ = nextId++;
  g_current = this;
}

Engine::~Engine() {
  // Unload everything while this engine is still current, so OnDestroy hooks
  // see a working engine.
  Engine* saved = g_current;
  g_current = this;
  shuttingDown_ = true;
  while (!scenes_.empty()) UnloadScene(Scene(scenes_.back()->handle));
  if (persistent_) UnloadScene(Scene(persistent_->handle));
  routines_.clear();
  // Last made, first gone: a subsystem may lean on one made before it.
  subsystemOrder_.clear();
  while (!ownedSubsystems_.empty()) {
    // Out of its slot first: while it goes, it is no longer found.
    OwnedSubsystem last = std::move(ownedSubsystems_.back());
    ownedSubsystems_.pop_back();
    subsystemSlots_[last.slot] = nullptr;
    last.subsystem.reset();
  }
  g_current = (saved == this) ? previous_ : saved;
}

std::size_t Engine::NextSubsystemSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// ---- loop --------------------------------------------------------------------

void Engine::Frame() {
  if (fixedFrameTime_) return Frame(*fixedFrameTime_);
  const double now = WallSeconds();
  if (lastWall_ < 0) {
    lastWall_ = now;
    return Frame(time_.fixedDeltaTime);
  }
  // Whole ticks of 1/8000 s, the rest carried into the next frame: game
  // time keeps to the wall clock, and a recorded race keeps each frame's
  // time in a byte or two instead of a float's four.
  constexpr double kTicksPerSecond = 8000.0;
  wallCarry_ += now - lastWall_;
  lastWall_ = now;
  const double ticks = std::floor(wallCarry_ * kTicksPerSecond);
  wallCarry_ = std::clamp(wallCarry_ - ticks / kTicksPerSecond, 0.0, 1.0 / kTicksPerSecond);
  Frame(static_cast<float>(ticks / kTicksPerSecond));
}

void Engine::Frame(float unscaledSeconds) {
  Engine* saved = g_current;
  g_current = this;
  // The upper limit keeps a long stall from reaching the game as one huge step; a negative time
  // becomes 0.
  float dt = std::clamp(unscaledSeconds, 0.0f, time_.maxFrameTime);
  time_.unscaledDeltaTime = dt;
  // Only the game clock is scaled. A 0.02 s frame at timeScale 0.5 adds 0.01 to time and 0.02 to
  // unscaledTime.
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  ProcessSceneLoads();
  ForEachSubsystem([&](EngineSubsystem& s) { s.BeginFrame(); });

  accumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  // Runs as many whole steps as the saved-up time covers. With a step of 0.02 and 0.05 saved up,
  // two steps run and 0.01 stays for the next frame, which gives a blend of 0.5. The small
  // tolerance stops rounding from delaying a step that is due.
  while (accumulator_ + 1e-7 >= step && steps < time_.maxStepsPerFrame) {
    PhysicsStep();
    accumulator_ -= step;
    ++steps;
  }
  // At the step limit at most one step of debt is kept; otherwise slow frames would owe ever more
  // steps. With a limit of 4, a step of 0.02 and 0.2 saved up, 0.12 is left after the steps and is
  // cut to 0.02.
  if (steps == time_.maxStepsPerFrame) accumulator_ = std::min(accumulator_, step);  // drop the backlog
  // The tolerance in the loop can leave a tiny negative rest.
  if (accumulator_ < 0) accumulator_ = 0;
  const float blend = static_cast<float>(std::clamp(accumulator_ / step, 0.0, 1.0));
  ForEachSubsystem([&](EngineSubsystem& s) { s.StepsDone(blend); });

  // Needed here as well as in PhysicsStep, since a frame may run no step at all and OnStart must
  // come before OnFrame.
  RunPendingStarts();
  ForEachTicking(kFrameHook, [](Component& c) { c.OnFrame(); });
  TickRoutines(false);
  TickTimedActions();
  ForEachTicking(kLateFrameHook, [](Component& c) { c.OnLateFrame(); });
  // A frame that ends with a scene load queued would show a scene half
  // built (the main scene reloaded but its level not yet in: the race's
  // HUD on the bare sky): the last picture stays up instead, for a few
  // frames at most, so a scene that asks for a load every frame still draws.
  constexpr int kMaxUndrawnFrames = 3;
  // With loads queued in every frame, three frames go undrawn, the fourth is drawn and the count
  // starts again.
  if (HasPendingSceneLoads() && undrawnFrames_ < kMaxUndrawnFrames) {
    ++undrawnFrames_;
  } else {
    undrawnFrames_ = 0;
    ForEachSubsystem([&](EngineSubsystem& s) { s.Render(); });
  }
  // Comes after drawing, so what was destroyed during the frame exists until its end. Compacting
  // follows because destruction marks more routines dead.
  FlushDestruction();
  CompactRoutines();
  ForEachSubsystem([&](EngineSubsystem& s) { s.EndFrame(); });
  Input::EndFrame();
  g_current = saved;
}

void Engine::SetClock(const LoopClock& clock) {
  time_.time = clock.time;
  time_.fixedTime = clock.fixedTime;
  accumulator_ = clock.accumulator;
  time_.deltaTime = clock.deltaTime;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// Counts unscaled time, so it also ends when timeScale is 0. The 1e-6 of slack avoids an extra
// frame from rounding: 1 second at 0.02 a frame gives 50 frames.
void Engine::RunFor(float seconds) {
  float frame = fixedFrameTime_.value_or(time_.fixedDeltaTime);
  double end = time_.unscaledTime + seconds - 1e-6;
  while (time_.unscaledTime < end) Frame(frame);
}

// Swaps deltaTime for the fixed step while the step runs, so hooks that read Time::DeltaTime get
// the step length, and puts the frame's value back at the end.
void Engine::PhysicsStep() {
  float savedDelta = time_.deltaTime;
  time_.inPhysicsStep = true;
  time_.deltaTime = time_.fixedDeltaTime;
  RunPendingStarts();
  ForEachTicking(kPhysicsHook, [](Component& c) { c.OnPhysicsStep(); });
  ForEachSubsystem([&](EngineSubsystem& s) { s.PhysicsStep(time_.fixedDeltaTime); });
  // Moves on after the hooks and the subsystems, so OnPhysicsStep reads the time at the start of
  // the step and the routines resumed next read the time at its end.
  time_.fixedTime += time_.fixedDeltaTime;
  TickRoutines(true);
  // Must follow TickRoutines, which compares startStep with this count to hold back routines
  // started during the same step.
  ++time_.physicsStepCount;
  time_.inPhysicsStep = false;
  time_.deltaTime = savedDelta;
}

float Time::DeltaTime() { return Engine::Current().time().deltaTime; }
float Time::UnscaledDeltaTime() {
  auto& t = Engine::Current().time();
  return t.inPhysicsStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float Time::FixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
float Time::GameTime() {
  auto& t = Engine::Current().time();
  return static_cast<float>(t.inPhysicsStep ? t.fixedTime : t.time);
}
float Time::UnscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
float Time::TimeScale() { return Engine::Current().time().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = std::max(0.0f, scale); }
long long Time::FrameCount() { return Engine::Current().time().frameCount; }
}  // namespace engine
