#include "engine/core/ObjectPool.h"

#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Engine.h"

using engine::Engine;
using engine::GameObject;
using engine::ObjectPools;
using enginetest::Journal;
using enginetest::Probe;

namespace {

// A type the pool keeps between uses, with running state of its own.
class TickCounter : public engine::Component {
 public:
  int start = 3;     // a field the template sets
  int step = 1;      // a field it leaves at its default
  int ticks = 0;     // running state: rewound
  void OnFrame() override { ticks += step; }
  static void Describe(engine::TypeBuilder<TickCounter>& t) { t.Field("start", &TickCounter::start).Field("step", &TickCounter::step); }
};
RACER_REGISTER_COMPONENT(TickCounter);
RACER_KEEP_ON_REUSE(TickCounter, [](TickCounter& c) { c.ticks = 0; });

const glm::quat kIdentity(1, 0, 0, 0);

struct ObjectPoolTest : ::testing::Test {
  ObjectPoolTest() {
    eng.SetFixedFrameTime(0.02f);
    eng.RegisterScene("Level", [](engine::Scene) {});
    eng.RegisterScene("Next", [](engine::Scene) {});
    eng.LoadScene("Level");
    eng.ProcessSceneLoads();
    // Spark (Probe "root", TickCounter) with a child Glow (Probe "glow" whose
    // buddy is the root) and a switched-off child Tail.
    auto t = std::make_shared<engine::ObjectTemplate>();
    t->path = "test spark";
    engine::ObjectDesc& root = t->Root("Spark").Id("spark");
    root.With("Probe", {{"tagName", "root"}, {"value", 2}}).With("TickCounter", {{"start", 7}});
    root.Child("Glow").At({0, 1, 0}).With("Probe", {{"tagName", "glow"}, {"buddy", {{"ref", "spark"}}}});
    root.Child("Tail").active = false;
    spark = t;
    Journal().clear();
  }
  GameObject* Take(glm::vec3 at = glm::vec3(0)) { return ObjectPools::Take(spark, at, kIdentity); }
  void GiveBack(GameObject* o) {
    eng.Destroy(o);
    eng.FlushDestruction();
  }
  ObjectPools& Pools() { return eng.Subsystem<ObjectPools>(); }

  Engine eng;
  std::shared_ptr<const engine::ObjectTemplate> spark;
};

TEST_F(ObjectPoolTest, AGivenBackCopyHearsADestructionAndComesBackAsANewOne) {
  GameObject* first = Take();
  eng.Frame();
  const std::vector<std::string> fresh = Journal();
  ASSERT_EQ(fresh, (std::vector<std::string>{"root:create", "glow:create", "root:enable", "glow:enable", "root:start",
                                             "glow:start"}));
  Journal().clear();
  GiveBack(first);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"root:disable", "glow:disable", "root:destroy", "glow:destroy"}));
  EXPECT_EQ(Pools().ParkedCount(), 1u);

  Journal().clear();
  GameObject* again = Take(glm::vec3(5, 0, 0));
  eng.Frame();
  EXPECT_EQ(again, first) << "the parked copy is handed out";
  EXPECT_EQ(Journal(), fresh) << "the same hooks in the same order as a new copy";
  EXPECT_EQ(Pools().counts().reused, 1u);
  EXPECT_EQ(Pools().counts().built, 1u);
}

TEST_F(ObjectPoolTest, AReusedCopyIsSetBackToItsTemplate) {
  GameObject* o = Take();
  auto* probe = o->GetComponent<Probe>();
  auto* counter = o->GetComponent<TickCounter>();
  eng.RunFrames(4);
  // A use changes everything it can.
  o->SetName("Spent");
  o->SetTag("Player");
  o->transform().SetLocalScale(glm::vec3(3));
  engine::Transform* glow = o->transform().Find("Glow");
  glow->SetLocalPosition({9, 9, 9});
  glow->gameObject().SetActive(false);
  o->transform().Find("Tail")->gameObject().SetActive(true);
  probe->value = 99;
  probe->tagName = "spent";
  counter->step = 5;
  counter->SetEnabled(false);
  ASSERT_GT(counter->ticks, 0);
  GiveBack(o);

  GameObject* again = Take(glm::vec3(1, 2, 3));
  ASSERT_EQ(again, o);
  EXPECT_EQ(again->Name(), "Spark");
  EXPECT_EQ(again->Tag(), "Untagged");
  EXPECT_EQ(again->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(again->transform().localScale(), glm::vec3(1));
  glow = again->transform().Find("Glow");
  EXPECT_EQ(glow->localPosition(), glm::vec3(0, 1, 0));
  EXPECT_TRUE(glow->gameObject().ActiveInHierarchy());
  EXPECT_FALSE(again->transform().Find("Tail")->gameObject().ActiveSelf());

  auto* reusedProbe = again->GetComponent<Probe>();
  EXPECT_EQ(reusedProbe->value, 2);
  EXPECT_EQ(reusedProbe->tagName, "root");
  EXPECT_EQ(reusedProbe->frames, 0) << "a type that cannot rewind itself is made anew";
  auto* glowProbe = glow->gameObject().GetComponent<Probe>();
  EXPECT_EQ(glowProbe->buddy.Get(), again) << "references point inside the copy again";

  auto* reusedCounter = again->GetComponent<TickCounter>();
  EXPECT_EQ(reusedCounter, counter) << "a type that rewinds itself is kept";
  EXPECT_TRUE(reusedCounter->Enabled());
  EXPECT_EQ(reusedCounter->start, 7);
  EXPECT_EQ(reusedCounter->step, 1) << "a field the template leaves goes back to its default";
  EXPECT_EQ(reusedCounter->ticks, 0);
  eng.Frame();
  EXPECT_EQ(reusedCounter->ticks, 1);
}

TEST_F(ObjectPoolTest, NothingThatKnewTheLastUseReachesTheNext) {
  GameObject* o = Take();
  engine::Ref<GameObject> ref(o);
  engine::Ref<Probe> probeRef(o->GetComponent<Probe>());
  auto* counter = o->GetComponent<TickCounter>();
  engine::Ref<TickCounter> counterRef(counter);
  eng.Frame();
  const bool wasStarted = counter->WasStarted();
  // A routine, a delayed call and a later destruction, all of the last use.
  int routineRuns = 0;
  counter->StartRoutine([](int& runs) -> engine::Sequence {
    while (true) {
      ++runs;
      co_yield engine::NextFrame;
    }
  }(routineRuns));
  o->GetComponent<Probe>()->Invoke("Poke", 0.5f);
  eng.Destroy(o, 1.0f);
  GiveBack(o);
  EXPECT_FALSE(ref) << "a parked copy reads as destroyed";
  EXPECT_FALSE(probeRef);
  EXPECT_FALSE(counterRef);

  GameObject* again = Take();
  ASSERT_EQ(again, o);
  EXPECT_FALSE(ref) << "and a Ref of its last use does not see the next";
  EXPECT_FALSE(counterRef);
  EXPECT_TRUE(wasStarted);
  EXPECT_FALSE(counter->WasStarted()) << "OnStart comes again";
  const int runsBefore = routineRuns;
  eng.RunFor(2.0f);
  EXPECT_EQ(routineRuns, runsBefore) << "the old routine ended";
  EXPECT_EQ(again->GetComponent<Probe>()->pokes, 0) << "the old delayed call was dropped";
  EXPECT_TRUE(engine::Ref<GameObject>(again)) << "the old timed destruction does not reach the new use";
}

TEST_F(ObjectPoolTest, ACopyMadeAgainSortsAsOneMadeNow) {
  GameObject* a = Take();
  GameObject* between = eng.CreateObject("Made between");
  between->AddComponent<TickCounter>();
  GiveBack(a);
  GameObject* again = Take();
  ASSERT_EQ(again, a);
  EXPECT_GT(again->Serial(), between->Serial());
  EXPECT_GT(again->GetComponent<TickCounter>()->Serial(), between->GetComponent<TickCounter>()->Serial());
  const std::vector<TickCounter*> found = eng.FindObjectsOfType<TickCounter>();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject().Name(), "Made between") << "scene order: the reused copy comes last";
  const auto roots = eng.ActiveScene().GetRootGameObjects();
  EXPECT_EQ(roots.back(), again);
}

TEST_F(ObjectPoolTest, ACopyWhoseMakeUpChangedIsDestroyed) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> change;
  };
  Engine* e = &eng;
  const Case cases[] = {
      {"a child destroyed", [e](GameObject& o) { e->Destroy(&o.transform().Find("Glow")->gameObject()); }},
      {"a component added", [](GameObject& o) { o.AddComponent<TickCounter>(); }},
      {"a component destroyed", [e](GameObject& o) { e->Destroy(o.GetComponent<TickCounter>()); }},
      {"a child moved out", [](GameObject& o) { o.transform().Find("Glow")->SetParent(nullptr); }},
      {"a child added", [e](GameObject& o) { e->CreateObject("Extra", &o.transform()); }},
      {"moved to the kept scene", [e](GameObject& o) { e->DontDestroyOnLoad(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = Take();
    engine::Ref<GameObject> ref(o);
    c.change(*o);
    eng.FlushDestruction();
    const std::size_t parked = Pools().ParkedCount();
    GiveBack(o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Pools().ParkedCount(), parked);
  }
}

TEST_F(ObjectPoolTest, ParkedCopiesGoWithTheirScene) {
  GameObject* a = Take();
  GameObject* b = Take();
  GiveBack(a);
  GiveBack(b);
  ASSERT_EQ(Pools().ParkedCount(), 2u);
  Journal().clear();
  eng.LoadScene("Next");
  eng.ProcessSceneLoads();
  EXPECT_TRUE(Journal().empty()) << "their destruction was heard when they were given back";
  EXPECT_TRUE(eng.FindObjectsOfType<Probe>(true).empty());
  GameObject* fresh = Take();
  EXPECT_EQ(Pools().counts().reused, 0u) << "the next level builds its own";
  EXPECT_EQ(fresh->GetScene(), eng.ActiveScene());
  EXPECT_EQ(Pools().ParkedCount(), 0u);
}

TEST_F(ObjectPoolTest, CopiesUnderTheKeptSceneAndWithPoolsOffAreDestroyed) {
  GameObject* keeper = eng.CreateObject("Keeper");
  eng.DontDestroyOnLoad(*keeper);
  GameObject* kept = ObjectPools::Take(spark, glm::vec3(0), kIdentity, &keeper->transform());
  engine::Ref<GameObject> keptRef(kept);
  GiveBack(kept);
  EXPECT_FALSE(keptRef);

  ObjectPools::SetEnabled(false);
  GameObject* plain = Take();
  engine::Ref<GameObject> plainRef(plain);
  GiveBack(plain);
  ObjectPools::SetEnabled(true);
  EXPECT_FALSE(plainRef);
  EXPECT_EQ(Pools().ParkedCount(), 0u);
  EXPECT_EQ(Pools().counts().reused, 0u);
}

}  // namespace
