#pragma once
// What a task does when it is run while still running: one manager per
// retrigger behaviour, chosen when the task is made. Used by tasks only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "game/foundations/tasks/Routine.h"

namespace Orbek::Tasks {

class TaskManager : public std::enable_shared_from_this<TaskManager> {
 public:
  // A null target is a NullReferenceError "target must not be null".
  explicit TaskManager(engine::Component* target);
  virtual ~TaskManager() = default;
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  virtual bool IsRunning() = 0;
  virtual void Start(engine::Sequence sequence) = 0;
  virtual void Stop() = 0;
  virtual void Resume() = 0;

  std::function<void()> OnFinished;  // called when a routine's sequence ends by itself

 protected:
  void FinishRoutine(Routine& routine);
  // A finish callback that outlives neither this manager nor its task.
  Routine::FinishCallback FinishCallback();
  const engine::Ref<engine::Component>& Target() const { return target; }

 private:
  virtual void OnRoutineFinished(Routine& routine) { FinishRoutine(routine); }
  engine::Ref<engine::Component> target;
};

// The two behaviours that keep one routine at a time; they differ only in
// what a run while running does.
class SingleRoutineTaskManager : public TaskManager {
 public:
  using TaskManager::TaskManager;
  bool IsRunning() override;
  void Stop() override;
  void Resume() override;

 protected:
  void StartNew(engine::Sequence sequence);
  std::shared_ptr<Routine> routine;
};

// Restart: the running sequence is dropped and a fresh one starts.
class RestartingTaskManager final : public SingleRoutineTaskManager {
 public:
  using SingleRoutineTaskManager::SingleRoutineTaskManager;
  void Start(engine::Sequence sequence) override;
};

// Ignore: a run while running is dropped without being advanced.
class IgnoringTaskManager final : public SingleRoutineTaskManager {
 public:
  using SingleRoutineTaskManager::SingleRoutineTaskManager;
  void Start(engine::Sequence sequence) override;
};

// RunParallel: every run gets its own routine beside the others. Starting
// also resumes routines stopped earlier.
class ParallelTaskManager final : public TaskManager {
 public:
  using TaskManager::TaskManager;
  bool IsRunning() override;
  void Start(engine::Sequence sequence) override;
  void Stop() override;
  void Resume() override;

 private:
  void OnRoutineFinished(Routine& routine) override;
  std::vector<std::shared_ptr<Routine>> routines;
};

}  // namespace Orbek::Tasks
