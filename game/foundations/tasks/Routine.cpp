#include "game/foundations/tasks/Routine.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace Orbek::Tasks {

struct Routine::Key {};

std::shared_ptr<Routine> Routine::Create(engine::Ref<engine::Component> target, engine::Sequence enumerator,
                                         FinishCallback onFinished) {
  return std::make_shared<Routine>(Key{}, target, std::move(enumerator), std::move(onFinished));
}

Routine::Routine(const Key&, engine::Ref<engine::Component> target, engine::Sequence enumerator, FinishCallback onFinished)
    : enumerator(std::move(enumerator)), target(target), onFinished(std::move(onFinished)) {
  if (target.Id() == engine::ObjectId{}) throw engine::ArgumentNullError("target");
}

void Routine::Start() {
  ForgetEndedHandle();
  if (handle || starting || finished) return;
  engine::Component* host = target.Get();
  if (!host) return;
  starting = true;
  stopWhileStarting = false;
  engine::RoutineHandle started = 0;
  try {
    started = host->StartRoutine(Drive(shared_from_this(), ++runs));
  } catch (...) {
    starting = false;
    throw;
  }
  starting = false;
  engine::Engine& engine = engine::Engine::Current();
  if (finished || stopWhileStarting) {
    engine.StopRoutine(started);
    return;
  }
  if (engine.IsRoutineRunning(started)) handle = started;
}

void Routine::Stop() {
  if (starting) {
    stopWhileStarting = true;
    return;
  }
  if (!handle || !target.Get()) return;
  engine::Engine::Current().StopRoutine(handle);
  handle = 0;
}

bool Routine::IsRunning() {
  if (finished) return false;
  if (starting) return !stopWhileStarting;
  ForgetEndedHandle();
  return handle != 0;
}

void Routine::ForgetEndedHandle() {
  // The engine also ends routines when the host's object is deactivated;
  // such a routine counts as stopped, so it can be resumed or replaced.
  if (handle && target.Get() && !engine::Engine::Current().IsRoutineRunning(handle)) handle = 0;
}

void Routine::Finish(unsigned run) {
  finished = true;
  // As Stop, but also from inside the first advance and with the host gone:
  // an ended routine is never running. The engine ends the finishing wrapper
  // by itself; only a newer one (resumed from inside the last step) needs stopping.
  if (handle && run != runs && target.Get()) engine::Engine::Current().StopRoutine(handle);
  handle = 0;
  if (onFinished) onFinished(*this);
}

engine::Sequence Routine::Drive(std::shared_ptr<Routine> self, unsigned run) {
  // Started again from inside its own step (stopped and resumed there): the
  // step is still on the stack, so the next one waits for the next frame.
  if (self->advancing) co_yield engine::NextFrame;
  for (;;) {
    if (self->finished) co_return;
    if (!self->enumerator.Valid()) throw engine::NullReferenceError("the routine has no sequence to advance");
    self->advancing = true;
    bool more = false;
    try {
      more = self->enumerator.MoveNext();
    } catch (...) {
      self->advancing = false;
      throw;
    }
    self->advancing = false;
    if (!more) {
      self->Finish(run);
      co_return;
    }
    co_yield self->enumerator.Current();
  }
}

}  // namespace Orbek::Tasks
