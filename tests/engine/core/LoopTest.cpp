#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::Engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

struct LoopTest : ::testing::Test {
  LoopTest() { Journal().clear(); }
  Engine eng;
};

TEST_F(LoopTest, FixedStepsFollowScaledTimeWithACap) {
  Probe* p = eng.CreateObject("p")->AddComponent<Probe>();
  struct Case { float frame, scale; int steps; };
  // One frame each, steps counted from the probe's callbacks.
  for (Case c : {Case{0.02f, 1, 1}, Case{0.05f, 1, 2}, Case{0.01f, 1, 1}, Case{0.1f, 0, 0}, Case{0.04f, 0.5f, 1},
                 Case{0.25f, 1, 8}}) {
    engine::Time::SetTimeScale(c.scale);
    int before = p->steps;
    eng.Frame(c.frame);
    EXPECT_EQ(p->steps - before, c.steps) << "frame " << c.frame << " scale " << c.scale;
  }
}

TEST_F(LoopTest, TimeScaleZeroStopsGameTimeNotUnscaledTime) {
  eng.Frame(0.1f);
  engine::Time::SetTimeScale(0);
  eng.Frame(0.1f);
  EXPECT_NEAR(engine::Time::GameTime(), 0.1f, 1e-6);
  EXPECT_NEAR(engine::Time::UnscaledTime(), 0.2f, 1e-6);
  EXPECT_EQ(engine::Time::DeltaTime(), 0);
}

engine::Sequence Steps(std::vector<std::string>& log, engine::Yield wait, int count) {
  for (int i = 0; i < count; ++i) {
    log.push_back("step" + std::to_string(i));
    co_yield wait;
  }
  log.push_back("end");
}

TEST_F(LoopTest, RoutineStartsAtOnceAndWaitsPerKind) {
  eng.SetFixedFrameTime(0.02f);
  Probe* host = eng.CreateObject("host")->AddComponent<Probe>();
  std::vector<std::string> frameLog, stepLog, secLog, untilLog;
  bool flag = false;
  host->StartRoutine(Steps(frameLog, engine::NextFrame, 2));
  host->StartRoutine(Steps(stepLog, engine::NextPhysicsStep, 3));
  host->StartRoutine(Steps(secLog, engine::WaitSeconds{0.05f}, 1));
  host->StartRoutine(Steps(untilLog, engine::WaitUntil{[&] { return flag; }}, 1));
  EXPECT_EQ(frameLog.size(), 1u);  // advanced to its first wait at once
  eng.Frame(0.04f);                // two physics steps in this frame
  EXPECT_EQ(frameLog.size(), 2u);
  EXPECT_EQ(stepLog.size(), 3u);
  EXPECT_EQ(secLog.size(), 1u);
  eng.Frame(0.02f);
  EXPECT_EQ(frameLog.back(), "end");
  EXPECT_EQ(secLog.back(), "end");  // 0.06 s waited
  EXPECT_EQ(untilLog.size(), 1u);
  flag = true;
  eng.Frame(0.02f);
  EXPECT_EQ(untilLog.back(), "end");
  EXPECT_EQ(eng.RunningRoutineCount(), 0u);
}

TEST_F(LoopTest, RoutinesEndWithTheirHostAndCanStopThemselves) {
  eng.SetFixedFrameTime(0.02f);
  Probe* host = eng.CreateObject("host")->AddComponent<Probe>();
  std::vector<std::string> a, b;
  auto ha = host->StartRoutine(Steps(a, engine::NextFrame, 100));
  engine::RoutineHandle self = 0;
  auto selfStopping = [&]() -> engine::Sequence {
    b.push_back("first");
    co_yield engine::NextFrame;
    host->StopRoutine(self);  // from inside its own step
    b.push_back("after stop");
    co_yield engine::NextFrame;
    b.push_back("never");
  };
  self = host->StartRoutine(selfStopping());
  eng.Frame();
  EXPECT_FALSE(host->IsRoutineRunning(self));
  EXPECT_EQ(b.back(), "after stop");
  EXPECT_TRUE(host->IsRoutineRunning(ha));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->IsRoutineRunning(ha));
  std::size_t before = a.size();
  host->gameObject().SetActive(true);
  eng.RunFrames(3);
  EXPECT_EQ(a.size(), before);
  auto hc = host->StartRoutine(Steps(a, engine::NextFrame, 100));
  eng.Destroy(&host->gameObject());
  eng.Frame();
  EXPECT_FALSE(eng.IsRoutineRunning(hc));
}

TEST_F(LoopTest, InvokeCallsARegisteredMethodByNameAfterTheDelay) {
  eng.SetFixedFrameTime(0.05f);
  Probe* p = eng.CreateObject("p")->AddComponent<Probe>();
  p->Invoke("Poke", 0.1f);
  eng.Frame();
  EXPECT_EQ(p->pokes, 0);
  eng.Frame();
  EXPECT_EQ(p->pokes, 1);
  engine::Log::Capture cap;
  p->Invoke("NoSuchMethod", 0);
  eng.Frame();
  EXPECT_TRUE(cap.ContainsText("NoSuchMethod"));
}

TEST_F(LoopTest, FailureInARoutineReachesTheFrameCaller) {
  Probe* p = eng.CreateObject("p")->AddComponent<Probe>();
  auto failing = []() -> engine::Sequence {
    co_yield engine::NextFrame;
    throw engine::InvalidOperationError("boom");
  };
  p->StartRoutine(failing());
  EXPECT_THROW(eng.Frame(0.02f), engine::InvalidOperationError);
  eng.Frame(0.02f);  // the engine keeps running afterwards
  EXPECT_EQ(eng.RunningRoutineCount(), 0u);
}


// A frame that ends with a scene load queued is not drawn: the scene it
// would show is half built (a main scene whose level comes next frame).
// A game that asks for a load every frame still gets drawn now and then.
TEST_F(LoopTest, AFrameEndingWithASceneLoadQueuedIsNotDrawn) {
  struct Drawn : engine::EngineSubsystem {
    int frames = 0;
    void Render() override { ++frames; }
  };
  auto& drawn = eng.Subsystem<Drawn>();
  // The main scene loads its level as it starts (a frame later).
  struct LoadsItsLevel : engine::Component {
    void OnStart() override { engine::Engine::Current().LoadScene("Level", engine::LoadSceneMode::Additive); }
  };
  eng.RegisterScene("Main", [&](engine::Scene) { eng.CreateObject("Level System")->AddComponent<LoadsItsLevel>(); });
  eng.RegisterScene("Level", [](engine::Scene) {});
  eng.Frame(0.02f);
  EXPECT_EQ(drawn.frames, 1) << "nothing queued";
  eng.LoadScene("Main");
  eng.Frame(0.02f);  // the main scene comes in and queues its level
  EXPECT_EQ(drawn.frames, 1);
  eng.Frame(0.02f);  // the level is in
  EXPECT_EQ(drawn.frames, 2);
  struct Loader : engine::Component {
    void OnFrame() override { engine::Engine::Current().LoadScene("Level", engine::LoadSceneMode::Additive); }
  };
  eng.CreateObject("Loader")->AddComponent<Loader>();
  std::string seen;
  for (int f = 0; f < 12; ++f) {
    const int before = drawn.frames;
    eng.Frame(0.02f);
    seen += drawn.frames > before ? 'd' : '-';
  }
  EXPECT_EQ(seen, "---d---d---d") << "a load asked for in every frame: drawn every fourth frame";
}

// A service first used from inside a hook (a contact callback reaching for
// the feedback player) joins the loop without upsetting the walk under way.
TEST_F(LoopTest, SubsystemsMadeInsideAHookJoinTheLoop) {
  struct Late : engine::EngineSubsystem {
    int steps = 0;
    void PhysicsStep(float) override { ++steps; }
  };
  struct Early : engine::EngineSubsystem {
    void BeginFrame() override { engine::Engine::Current().Subsystem<Late>(); }
    void PhysicsStep(float) override {
      // Enough of them that the engine's list has to grow while it is walked.
      struct A : engine::EngineSubsystem {};
      struct B : engine::EngineSubsystem {};
      struct C : engine::EngineSubsystem {};
      struct D : engine::EngineSubsystem {};
      engine::Engine& e = engine::Engine::Current();
      e.Subsystem<A>(), e.Subsystem<B>(), e.Subsystem<C>(), e.Subsystem<D>();
    }
  };
  eng.Subsystem<Early>();
  eng.Frame(0.02f);
  ASSERT_NE(eng.FindSubsystem<Late>(), nullptr);
  EXPECT_EQ(eng.FindSubsystem<Late>()->steps, 1) << "made in this frame's begin hook, stepped in the same frame";
}

}  // namespace
