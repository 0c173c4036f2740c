#pragma once
// A reusable, restartable step sequence on a host component. Each Run makes a
// fresh sequence from the task's source; what happens when a task is run while
// it is still running is fixed at construction:
//
//   Task<> brake(this, [this] { return BrakeSequence(); }, Task<>::Restart);
//   brake.Run();
//   Task<Vehicle*, glm::vec3> switchTask(this, [this](Vehicle* v, glm::vec3 at) { return Switch(v, at); },
//                                        Task<>::Ignore);
//   switchTask.Run(vehicle, position);
//
// The host's frame routines carry the sequences: they end when the host is
// destroyed or its object deactivated.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Sequence.h"

namespace Orbek::Tasks {

enum class RetriggerBehaviour : std::int32_t {
  Restart = 0,      // the running sequence is stopped and dropped; a new one starts
  RunParallel = 1,  // a new sequence starts beside the running ones
  Ignore = 2,       // the new run is dropped; the running sequence goes on
};

class TaskManager;

class BaseTask {
 public:
  static constexpr RetriggerBehaviour Restart = RetriggerBehaviour::Restart;
  static constexpr RetriggerBehaviour RunParallel = RetriggerBehaviour::RunParallel;
  static constexpr RetriggerBehaviour Ignore = RetriggerBehaviour::Ignore;

  BaseTask(BaseTask&&) noexcept;
  BaseTask& operator=(BaseTask&&) noexcept;
  BaseTask(const BaseTask&) = delete;
  BaseTask& operator=(const BaseTask&) = delete;
  // Stops what is still running: the sequences may refer to the task's owner.
  virtual ~BaseTask();

  void Stop();

 protected:
  // A behaviour outside 0..2 is an ArgumentOutOfRangeError; a null target a
  // NullReferenceError "target must not be null".
  BaseTask(engine::Component* target, RetriggerBehaviour retriggerBehaviour);
  void Start(engine::Sequence sequence);

 private:
  std::shared_ptr<TaskManager> taskManager;
};

template <class... Args>
class Task final : public BaseTask {
 public:
  using Source = std::function<engine::Sequence(Args...)>;

  Task(engine::Component* target, Source source, RetriggerBehaviour retriggerBehaviour)
      : BaseTask(target, retriggerBehaviour), enumeratorSource(std::move(source)) {}

  // The sequence is made on every run, also when the manager then drops it.
  Task& Run(Args... args) {
    if (!enumeratorSource) throw engine::NullReferenceError("the task has no sequence source");
    Start(enumeratorSource(std::forward<Args>(args)...));
    return *this;
  }

 private:
  Source enumeratorSource;
};

}  // namespace Orbek::Tasks
