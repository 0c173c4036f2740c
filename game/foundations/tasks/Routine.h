#pragma once
// One run of one step sequence on a host component's frame routines. Kept
// across stop and resume: starting a stopped routine again continues its
// sequence after the step it was stopped in (the wait it was in is dropped).
// Used by the task managers only.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace Orbek::Tasks {

class Routine : public std::enable_shared_from_this<Routine> {
 public:
  using FinishCallback = std::function<void(Routine&)>;

  // A null target is an ArgumentNullError("target"). Starts nothing.
  // A target that has been destroyed is accepted: such a routine never runs.
  static std::shared_ptr<Routine> Create(engine::Ref<engine::Component> target, engine::Sequence enumerator,
                                         FinishCallback onFinished);

  // Does nothing while running, after the sequence has ended, or when the
  // host is gone.
  void Start();
  // Drops the frame routine (and the wait it was in). With the host gone
  // nothing happens and the handle stays set. onFinished is not called.
  void Stop();
  bool IsRunning();

  engine::RoutineHandle Handle() const { return handle; }
  bool Finished() const { return finished; }

  struct Key;  // construction goes through Create
  Routine(const Key&, engine::Ref<engine::Component> target, engine::Sequence enumerator, FinishCallback onFinished);

 private:
  static engine::Sequence Drive(std::shared_ptr<Routine> self, unsigned run);
  void Finish(unsigned run);
  void ForgetEndedHandle();

  engine::Sequence enumerator;
  engine::Ref<engine::Component> target;
  engine::RoutineHandle handle = 0;
  FinishCallback onFinished;

  // The engine advances a new routine before it hands out its handle; these
  // keep Stop and IsRunning truthful during that first advance.
  bool starting = false;
  bool stopWhileStarting = false;
  bool advancing = false;  // inside the sequence's own step
  bool finished = false;   // the sequence has ended; never started again
  unsigned runs = 0;       // frame routines started so far; tells a wrapper whether the handle is its own
};

}  // namespace Orbek::Tasks
