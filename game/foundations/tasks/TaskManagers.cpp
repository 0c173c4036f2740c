/*
 * Decides what becomes of a new sequence while earlier ones may still run. An accepted sequence is
 * wrapped in a Routine on the target; when it ends by itself, the routine's callback leads through
 * OnRoutineFinished to OnFinished.
 */
#include "game/foundations/tasks/TaskManagers.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace Orbek::Tasks {

TaskManager::TaskManager(engine::Component* target) : target(target) {
  if (!target) throw engine::NullReferenceError("target must not be null");
}

void TaskManager::FinishRoutine(Routine& routine) {
  if (OnFinished) OnFinished();
}

Routine::FinishCallback TaskManager::FinishCallback() {
  // Weak, because the manager owns its routines and a shared pointer in their callbacks would form
  // a cycle.
  std::weak_ptr<TaskManager> self = weak_from_this();
  return [self](Routine& routine) {
    if (auto manager = self.lock()) manager->OnRoutineFinished(routine);
  };
}

// ---- Restart and Ignore --------------------------------------------------------

bool SingleRoutineTaskManager::IsRunning() { return routine && routine->IsRunning(); }

void SingleRoutineTaskManager::StartNew(engine::Sequence sequence) {
  // The member is set before Start, which already advances the first step: a Stop or IsRunning
  // called from that step must find this routine.
  routine = Routine::Create(Target(), std::move(sequence), FinishCallback());
  routine->Start();
}

void SingleRoutineTaskManager::Stop() {
  if (routine) routine->Stop();
}

void SingleRoutineTaskManager::Resume() {
  if (routine) routine->Start();
}

void RestartingTaskManager::Start(engine::Sequence sequence) {
  // StartNew overwrites the manager's only pointer to the old routine, so the stop has to come
  // first.
  if (IsRunning()) Stop();
  StartNew(std::move(sequence));
}

void IgnoringTaskManager::Start(engine::Sequence sequence) {
  if (IsRunning()) return;
  StartNew(std::move(sequence));
}

// ---- RunParallel -------------------------------------------------------------

bool ParallelTaskManager::IsRunning() {
  auto copy = routines;
  return std::any_of(copy.begin(), copy.end(), [](auto& r) { return r->IsRunning(); });
}

void ParallelTaskManager::Start(engine::Sequence sequence) {
  routines.push_back(Routine::Create(Target(), std::move(sequence), FinishCallback()));
  Resume();
}

void ParallelTaskManager::Stop() {
  auto copy = routines;
  for (auto& r : copy) r->Stop();
}

void ParallelTaskManager::Resume() {
  // Start can run a short sequence to its end at once, and OnRoutineFinished then erases it from
  // `routines`; looping over a copy keeps the iterators valid.
  auto copy = routines;
  for (auto& r : copy) r->Start();
}

void ParallelTaskManager::OnRoutineFinished(Routine& routine) {
  std::erase_if(routines, [&](auto& r) { return r.get() == &routine; });
  FinishRoutine(routine);
}

}  // namespace Orbek::Tasks
