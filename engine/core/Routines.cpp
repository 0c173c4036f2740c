#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/RoutineEntry.h"

namespace engine {

RoutineHandle Engine::StartRoutine(Component& host, Sequence sequence) {
  if (!IsAlive(&host)) return 0;
  if (!host.gameObject().ActiveInHierarchy()) {
    Log::Warningf("Routine couldn't be started: '{}' is inactive", host.gameObject().Name());
    return 0;
  }
  auto r = std::make_unique<RoutineEntry>();
  r->id = ++nextRoutine_;
  r->host = host.Id();
  r->seq = std::move(sequence);
  if (time_.inPhysicsStep) r->startStep = time_.physicsStepCount;
  else r->startFrame = time_.frameCount;
  RoutineEntry& ref = *r;
  routines_.push_back(std::move(r));
  ++host.routineEntries_;
  Advance(ref);
  return ref.dead ? 0 : ref.id;  // ended (or stopped) in its first advance: no handle
}

void Engine::Advance(RoutineEntry& r) {
  r.running = true;
  bool more = false;
  try {
    more = r.seq.MoveNext();
  } catch (...) {
    r.running = false;
    r.dead = true;
    throw;
  }
  r.running = false;
  if (!more) r.dead = true;
  if (r.dead) return;
  r.wait = r.seq.Current();
  r.elapsed = 0;
}

Engine::RoutineEntry* Engine::FindRoutine(RoutineHandle handle) const {
  // Handles grow with every start and the list keeps start order.
  auto it = std::lower_bound(routines_.begin(), routines_.end(), handle,
                             [](const std::unique_ptr<RoutineEntry>& r, RoutineHandle h) { return r->id < h; });
  return (it != routines_.end() && (*it)->id == handle) ? it->get() : nullptr;
}

void Engine::StopRoutine(RoutineHandle handle) {
  if (RoutineEntry* r = FindRoutine(handle)) r->dead = true;
}

void Engine::StopRoutinesOf(const Component& host) {
  // Deactivating or destroying an effect asks this of each of its
  // components: most host none, and need not look through every routine.
  if (host.routineEntries_ == 0) return;
  ObjectId id = host.Id();
  for (auto& r : routines_)
    if (r->host == id) r->dead = true;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
  const RoutineEntry* r = FindRoutine(handle);
  return r && !r->dead;
}

std::size_t Engine::RunningRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->dead; }));
}

void Engine::TickRoutines(bool physicsPhase) {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* r = routines_[i].get();
    if (r->dead || r->running) continue;
    auto* host = static_cast<Component*>(Object::Lookup(r->host));
    if (!host || !host->gameObject().ActiveInHierarchy()) {
      r->dead = true;
      continue;
    }
    bool ready = false;
    if (physicsPhase) {
      // A routine started during this step waits for the next one.
      ready = std::holds_alternative<WaitPhysicsStep>(r->wait) && r->startStep != time_.physicsStepCount;
    } else if (r->startFrame != time_.frameCount) {
      std::visit(
          [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, WaitNextFrame>) {
              ready = true;
            } else if constexpr (std::is_same_v<W, WaitSeconds>) {
              r->elapsed += w.unscaled ? time_.unscaledDeltaTime : time_.deltaTime;
              ready = r->elapsed >= w.seconds;
            } else if constexpr (std::is_same_v<W, WaitUntil>) {
              ready = !w.done || w.done();
            } else if constexpr (std::is_same_v<W, std::shared_ptr<WaitCondition>>) {
              ready = !w || !w->KeepWaiting();
            }
          },
          r->wait);
    }
    if (ready) Advance(*routines_[i]);
  }
}

void Engine::CompactRoutines() {
  std::erase_if(routines_, [](auto& r) {
    if (!r->dead || r->running) return false;
    if (auto* host = static_cast<Component*>(Object::Lookup(r->host))) --host->routineEntries_;
    return true;
  });
}

void Engine::Invoke(Component& target, const std::string& method, float delay) {
  timed_.push_back({target.Id(), method, delay});
}

void Engine::CancelInvokes(const Component& target) {
  ObjectId id = target.Id();
  std::erase_if(timed_, [&](const TimedAction& a) { return a.target == id && !a.method.empty(); });
}

void Engine::TickTimedActions() {
  if (timed_.empty()) return;
  std::vector<TimedAction> due;
  for (auto& a : timed_) {
    a.remaining -= time_.deltaTime;
    if (a.remaining <= 0) due.push_back(a);
  }
  std::erase_if(timed_, [](const TimedAction& a) { return a.remaining <= 0; });
  for (auto& a : due) {
    Object* obj = Object::Lookup(a.target);
    if (!obj) continue;
    if (a.method.empty()) {
      if (auto* o = dynamic_cast<GameObject*>(obj)) Destroy(o);
      else if (auto* c = dynamic_cast<Component*>(obj)) Destroy(c);
      continue;
    }
    auto* c = static_cast<Component*>(obj);
    const ComponentType* type = c->Type();
    const MethodInfo* m = type ? type->FindMethod(a.method) : nullptr;
    if (!m) {
      Log::Errorf("Invoke: {} has no method named '{}'", c->TypeName(), a.method);
      continue;
    }
    m->call(*c, nullptr);
  }
}
}  // namespace engine
