/*
 * Drives coroutine sequences through Task, Routine and ParallelTaskManager on a host component and
 * checks when they advance, stop, resume and end. Most sequences append to a log as they advance,
 * so comparing it with an expected list shows which one ran, how far and in what order. Run and
 * Start make the first advance themselves, before returning; later steps need engine time, which
 * passes only in RunFor and RunFrames, at 0.1 s a frame.
 */
#include "game/foundations/tasks/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundations/tasks/CustomYields.h"
#include "game/foundations/tasks/Routine.h"
#include "game/foundations/tasks/TaskManagers.h"

namespace {

using Orbek::Tasks::RetriggerBehaviour;
using Orbek::Tasks::Routine;
using Orbek::Tasks::Task;

struct Host : engine::Component {};

using Log = std::vector<std::string>;

// name:0, wait one second, name:1, wait one second, ... name:end
engine::Sequence Steps(Log* log, std::string name, int steps, float wait = 1.0f) {
  // With two steps and a one-second wait, name:0 is logged in the first advance, name:1 after 1 s
  // and name:end after 2 s. The name is taken by value so that the coroutine keeps its own copy
  // across suspensions; the log is a pointer and must outlive the sequence.
  for (int i = 0; i < steps; ++i) {
    log->push_back(name + ":" + std::to_string(i));
    co_yield std::make_shared<Orbek::CustomYields::Wait>(wait);
  }
  log->push_back(name + ":end");
}

class TaskTest : public ::testing::Test {
 protected:
  TaskTest() {
    eng.SetFixedFrameTime(0.1f);
    host = eng.CreateObject("Host")->AddComponent<Host>();
  }
  engine::Engine eng;
  Host* host = nullptr;
  Log log;
  int made = 0;

  // The number is drawn when the task asks for a sequence, not when the task is built. A sequence
  // that is made but never advanced therefore still uses one up, which is why run1 is missing from
  // the first Ignore case.
  Task<> StepsTask(RetriggerBehaviour b, int steps = 2) {
    return Task<>(host, [this, steps] { return Steps(&log, "run" + std::to_string(made++), steps); }, b);
  }
};

// Each behaviour against a script of runs, stops, waits and a host switched
// off and on (the engine then ends the host's routines). The sequences are
// named run0, run1, ... in the order the task makes them.
TEST_F(TaskTest, EachBehaviourAnswersRunsStopsAndDeactivation) {
  // In the first row run0 logs its step at 0 s and is replaced at 0.5 s, before its wait is over;
  // run1 then has 5 s for its two waits. In the stopped RunParallel rows the 5 s add nothing to
  // the log, and the next run advances run0 and run1 by one step before run2 starts.
  struct Case {
    const char* what;
    RetriggerBehaviour behaviour;
    int steps;
    std::vector<std::string> script;  // "run", "stop", "off-on", or seconds to run for
    Log log;
  } cases[] = {
      {"Restart: a run while running drops the sequence for a fresh one",
       Task<>::Restart, 2, {"run", "0.5", "run", "5"},
       {"run0:0", "run1:0", "run1:1", "run1:end"}},
      {"Restart: after a stop a run starts fresh",
       Task<>::Restart, 2, {"run", "stop", "3", "run", "3"},
       {"run0:0", "run1:0", "run1:1", "run1:end"}},
      {"Ignore: a run while running is made but never advanced; once ended, a run runs",
       Task<>::Ignore, 2, {"run", "run", "5", "run", "5"},
       {"run0:0", "run0:1", "run0:end", "run2:0", "run2:1", "run2:end"}},
      {"Ignore: runs again after its host was switched off",
       Task<>::Ignore, 5, {"run", "off-on", "run"},
       {"run0:0", "run1:0"}},
      {"RunParallel: stopped, then a run resumes the stopped ones at once beside the new one",
       Task<>::RunParallel, 3, {"run", "run", "stop", "5", "run"},
       {"run0:0", "run1:0", "run0:1", "run1:1", "run2:0"}},
      {"RunParallel: ... and each of them then ends once",
       Task<>::RunParallel, 3, {"run", "run", "stop", "5", "run", "10"},
       {"run0:0", "run1:0", "run0:1", "run1:1", "run2:0", "run0:2", "run1:2", "run2:1", "run0:end", "run1:end",
        "run2:2", "run2:end"}},
      {"RunParallel: a run resumes routines the host's switching off ended",
       Task<>::RunParallel, 5, {"run", "off-on", "run"},
       {"run0:0", "run0:1", "run1:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    made = 0;
    // Destroyed at the end of the iteration, which stops sequences still waiting, so they cannot
    // write into the next row's log.
    Task<> task = StepsTask(c.behaviour, c.steps);
    for (const std::string& e : c.script) {
      // Anything but the three words goes to std::stof as seconds, so a misspelt word throws
      // instead of being skipped.
      if (e == "run") task.Run();
      else if (e == "stop") task.Stop();
      else if (e == "off-on") {
        // No frame passes between the two calls, so the host's routines are ended by the switching
        // off itself.
        host->gameObject().SetActive(false);
        host->gameObject().SetActive(true);
      } else eng.RunFor(std::stof(e));
    }
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(TaskTest, RunParallelRunsSideBySideUntilTheLastEnds) {
  auto manager = std::make_shared<Orbek::Tasks::ParallelTaskManager>(host);
  for (int i = 0; i < 3; ++i) {
    // The waits grow with i: p0 runs from 0 to 1 s, p1 from 0.3 to 2.3 s and p2 from 0.6 to 3.6 s.
    // The loop leaves the clock at 0.9 s.
    manager->Start(Steps(&log, "p" + std::to_string(i), 1, 1.0f + i));
    eng.RunFor(0.3f);
  }
  EXPECT_EQ(log, (Log{"p0:0", "p1:0", "p2:0"}));
  eng.RunFor(2.5f);  // p0 and p1 have ended, p2 waits 3 s from 0.6 s
  EXPECT_EQ(log.size(), 5u);
  EXPECT_TRUE(manager->IsRunning());
  // Takes the clock from 3.4 s to 4.4 s, past the end of p2.
  eng.RunFor(1.0f);
  EXPECT_EQ(log.back(), "p2:end");
  EXPECT_FALSE(manager->IsRunning());
}

TEST_F(TaskTest, TwoArgumentTaskPassesItsArgumentsAndReturnsItself) {
  std::vector<int> sums;
  Task<int, int> task(host, [&](int a, int b) -> engine::Sequence {
    // The inner coroutine captures nothing and gets its data as parameters, which are copied into
    // its frame. Captures would live in this temporary closure, which is gone once the outer
    // lambda returns.
    return [](std::vector<int>* out, int s) -> engine::Sequence {
      out->push_back(s);
      co_return;
    }(&sums, a + b);
  }, Task<>::Ignore);
  Task<int, int>& same = task.Run(1, 2);
  EXPECT_EQ(&same, &task);
  task.Run(3, 4);  // the first ended in its first advance, so this one runs
  EXPECT_EQ(sums, (std::vector<int>{3, 7}));
}

TEST_F(TaskTest, ConstructionFailures) {
  // Never called here, since the constructors throw first.
  auto source = [] { return engine::Sequence(); };
  EXPECT_THROW(Task<>(host, source, static_cast<RetriggerBehaviour>(3)), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(Task<>(host, source, static_cast<RetriggerBehaviour>(-1)), engine::ArgumentOutOfRangeError);
  // The behaviour is checked before the target.
  EXPECT_THROW(Task<>(nullptr, source, static_cast<RetriggerBehaviour>(7)), engine::ArgumentOutOfRangeError);
  for (auto b : {Task<>::Restart, Task<>::RunParallel, Task<>::Ignore}) {
    try {
      Task<>(nullptr, source, b);
      FAIL() << "null target accepted";
    } catch (const engine::NullReferenceError& e) {
      EXPECT_STREQ(e.what(), "target must not be null");
    }
  }
  try {
    // Unlike Task, Routine reports a null target as an ArgumentNullError that carries the
    // parameter name.
    Routine::Create(nullptr, engine::Sequence(), nullptr);
    FAIL() << "null routine target accepted";
  } catch (const engine::ArgumentNullError& e) {
    EXPECT_EQ(e.ParamName(), "target");
  }
}

TEST_F(TaskTest, NullSequenceIsANullReferenceFailure) {
  // Building the task succeeds because the source is not called until Run; the empty sequence only
  // fails there.
  Task<> task(host, [] { return engine::Sequence(); }, Task<>::Restart);
  EXPECT_THROW(task.Run(), engine::NullReferenceError);
}

TEST_F(TaskTest, StepFailureReachesTheCaller) {
  Task<> task(host, []() -> engine::Sequence {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would come from calling the source, not from the sequence's first step.
    throw engine::InvalidOperationError("step failed");
    co_return;
  }, Task<>::Restart);
  EXPECT_THROW(task.Run(), engine::InvalidOperationError);
}

engine::Sequence EndsAtOnce(int* ran) {
  ++*ran;
  co_return;
}

TEST_F(TaskTest, RoutineEndingInItsFirstAdvanceIsNotRunningAndFinishesOnce) {
  int ran = 0, finished = 0;
  auto r = Routine::Create(host, EndsAtOnce(&ran), [&](Routine&) { ++finished; });
  r->Start();
  // The sequence ended inside Start, so the routine is already finished and its handle is 0 when
  // Start returns.
  EXPECT_FALSE(r->IsRunning());
  EXPECT_EQ(r->Handle(), 0u);
  r->Start();  // an ended routine never starts again
  eng.RunFrames(3);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(finished, 1);
}

// Each Start after a Stop goes straight to the next step: r:0, then r:1, then r:end, without the
// ten-second waits passing. The finish callback counts only the real end, not the two stops.
TEST_F(TaskTest, StoppedRoutineResumesAfterTheStepItStoppedIn) {
  int finished = 0;
  auto r = Routine::Create(host, Steps(&log, "r", 2, 10.0f), [&](Routine&) { ++finished; });
  r->Start();
  EXPECT_TRUE(r->IsRunning());
  r->Stop();
  EXPECT_FALSE(r->IsRunning());
  eng.RunFor(1);
  r->Start();  // the ten-second wait is dropped
  EXPECT_EQ(log, (Log{"r:0", "r:1"}));
  r->Stop();
  r->Start();
  EXPECT_EQ(log, (Log{"r:0", "r:1", "r:end"}));
  EXPECT_FALSE(r->IsRunning());
  EXPECT_EQ(finished, 1);
}

// Once the host is gone, Stop leaves the routine's handle at its old value instead of clearing it,
// and a task built earlier on that host can still be run and stopped without logging anything.
TEST_F(TaskTest, DestroyedHostRunsNothingAndStopKeepsTheHandle) {
  auto r = Routine::Create(host, Steps(&log, "r", 3), nullptr);
  r->Start();
  engine::RoutineHandle h = r->Handle();
  ASSERT_NE(h, 0u);
  Task<> task = StepsTask(Task<>::Ignore);
  eng.Destroy(host);
  eng.FlushDestruction();
  r->Stop();
  EXPECT_EQ(r->Handle(), h);
  task.Run();
  task.Stop();
  eng.RunFor(5);
  EXPECT_EQ(log, (Log{"r:0"}));
}

TEST_F(TaskTest, RestartTaskRunFromItsOwnStepReplacesItself) {
  // Declared empty first and captured by reference, so that the source can read the task's address
  // when Run calls it.
  std::unique_ptr<Task<>> task;
  int runs = 0;
  task = std::make_unique<Task<>>(host, [&]() -> engine::Sequence {
    return [](Task<>* self, int* count, Log* out) -> engine::Sequence {
      int me = (*count)++;
      out->push_back("start" + std::to_string(me));
      co_yield engine::NextFrame;
      // Run starts the replacement at once, so start1 is logged before control returns here and
      // after0 follows. The old sequence goes on only to its next co_yield, so end0 never appears.
      if (me == 0) self->Run();  // replaces this very routine
      out->push_back("after" + std::to_string(me));
      co_yield engine::NextFrame;
      out->push_back("end" + std::to_string(me));
    }(task.get(), &runs, &log);
  }, Task<>::Restart);
  task->Run();
  eng.RunFrames(5);
  EXPECT_EQ(log, (Log{"start0", "start1", "after0", "after1", "end1"}));
}

TEST_F(TaskTest, DestroyingATaskStopsItsSequences) {
  {
    Task<> task = StepsTask(Task<>::RunParallel, 3);
    task.Run();
    task.Run();
  }
  // Long enough for both three-second sequences to finish had they survived the task.
  eng.RunFor(5);
  EXPECT_EQ(log, (Log{"run0:0", "run1:0"}));
  EXPECT_EQ(eng.RunningRoutineCount(), 0u);
}

}  // namespace

namespace {

TEST_F(TaskTest, StopFromTheFirstStepTakesEffect) {
  std::unique_ptr<Task<>> task;
  task = std::make_unique<Task<>>(host, [&]() -> engine::Sequence {
    return [](Task<>* self, Log* out) -> engine::Sequence {
      out->push_back("first");
      // Called while the outer Run is still inside the first advance. The stop must hold once that
      // step yields: were the sequence still active, the frames would log "second", and Ignore
      // would turn down the later Run.
      self->Stop();
      co_yield engine::NextFrame;
      out->push_back("second");
    }(task.get(), &log);
  }, Task<>::Ignore);
  task->Run();
  eng.RunFrames(3);
  task->Run();  // stopped, so not running: a fresh run starts
  EXPECT_EQ(log, (Log{"first", "first"}));
}

}  // namespace
