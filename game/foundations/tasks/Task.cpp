/*
 * Ties a task to one manager, picked by retrigger behaviour at construction, which carries out its
 * starts and stops. Moving hands the manager over and leaves the source task without one, hence
 * the null tests.
 */
#include "game/foundations/tasks/Task.h"

#include "game/foundations/tasks/TaskManagers.h"

namespace Orbek::Tasks {

namespace {
std::shared_ptr<TaskManager> MakeManager(engine::Component* target, RetriggerBehaviour behaviour) {
  switch (behaviour) {
    case RetriggerBehaviour::Ignore: return std::make_shared<IgnoringTaskManager>(target);
    case RetriggerBehaviour::RunParallel: return std::make_shared<ParallelTaskManager>(target);
    case RetriggerBehaviour::Restart: return std::make_shared<RestartingTaskManager>(target);
  }
  throw engine::ArgumentOutOfRangeError();
}
}  // namespace

BaseTask::BaseTask(engine::Component* target, RetriggerBehaviour retriggerBehaviour)
    : taskManager(MakeManager(target, retriggerBehaviour)) {}

BaseTask::BaseTask(BaseTask&&) noexcept = default;
BaseTask& BaseTask::operator=(BaseTask&& other) noexcept {
  if (this != &other) {
    // The engine's frame routine keeps its Routine alive by itself, so replacing the manager
    // without this stop would leave the old sequence running with no task to stop it.
    if (taskManager) taskManager->Stop();
    taskManager = std::move(other.taskManager);
  }
  return *this;
}

BaseTask::~BaseTask() {
  if (taskManager) taskManager->Stop();
}

void BaseTask::Stop() {
  if (taskManager) taskManager->Stop();
}

void BaseTask::Start(engine::Sequence sequence) {
  if (taskManager) taskManager->Start(std::move(sequence));
}

}  // namespace Orbek::Tasks
