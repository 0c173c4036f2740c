#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/feedback/FeedbackSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/presentation/FXSystem.h"
#include "game/presentation/InstantiateEffect.h"
#include "game/presentation/SpawnEffect.h"
#include "game/race/RaceFixture.h"
#include "game/track/Booster.h"
#include "game/track/Obstacle.h"

namespace racetest {
namespace {

using Seen = std::vector<std::string>;

// Sounds that reached the device stand for the feedback that played them.
struct Heard : engine::FeedbackOutput {
  explicit Heard(Seen& log) : log(log) {}
  void PlaySound(const std::string& name, float) override { log.push_back(name); }
  // Refers to the fixture's `heard`, so a test can still read the sounds after the output itself
  // has been moved into the feedback system.
  Seen& log;
};

class EffectsTest : public RaceTest {
 protected:
  EffectsTest() {
    engine::FeedbackSystem::Of(eng).SetOutput(std::make_unique<Heard>(heard));
    // The cache key is the same path the effect fields name, so they resolve without a file on
    // disk. The root takes the bare name, which is what Copies searches for.
    for (const char* name : {"Boost FX", "Obstacle FX", "Crash FX", "Splash"}) {
      auto t = std::make_shared<engine::ObjectTemplate>();
      t->path = std::string("test/") + name + ".json";
      t->Root(name);
      engine::Assets::Put<engine::ObjectTemplate>(t->path, t);
    }
  }
  // The cache is reached through static calls, not through `eng`, so it is emptied here to keep
  // these templates out of the next test.
  ~EffectsTest() override { engine::Assets::ClearCache(); }

  static engine::Json Feedback(const std::string& sound) {
    return {{"steps", {{{"type", "sound"}, {"sound", sound}}}}};
  }
  // An effect system wired as content wires it; `fields` overrides.
  engine::GameObject* Effects(engine::Json fields = engine::Json::object()) {
    engine::Json f = {{"boostFeedback", Feedback("boost")},   {"obstacleFeedback", Feedback("obstacle")},
                      {"crashFeedback", Feedback("crash")},   {"boostFX", "test/Boost FX.json"},
                      {"obstacleFX", "test/Obstacle FX.json"}, {"crashFX", "test/Crash FX.json"}};
    // Replaces whole top-level keys and keeps the rest: passing boostFX as null drops that one
    // path while boostFeedback stays wired.
    f.update(fields);
    return Build("Effects", "FXSystem", f);
  }
  engine::GameObject* Build(const std::string& name, const std::string& type, engine::Json fields) {
    engine::ObjectTemplate t;
    t.path = "test " + name;
    t.Root(name).With(type, fields);
    return eng.Spawn(t);
  }
  // Where copies named `name` stand, in the order they were made.
  std::vector<glm::vec3> Copies(const std::string& name) {
    // Walks the loaded scenes in order and takes top-level objects only. Objects already marked
    // for destruction are skipped, so a copy stops counting as soon as its removal is due.
    std::vector<glm::vec3> at;
    for (int s = 0; s < eng.SceneCount(); ++s)
      for (auto& o : eng.FindSceneData(eng.GetSceneAt(s).handle())->objects)
        if (o->Name() == name && !o->IsDestroyPending() && !o->transform().parent()) at.push_back(o->transform().position());
    return at;
  }
  engine::GameObject* At(const std::string& name, glm::vec3 p) {
    engine::GameObject* o = eng.CreateObject(name);
    o->transform().SetPosition(p);
    return o;
  }

  Seen heard;
};

TEST_F(EffectsTest, EveryRacerLeavesAnEffectAndOnlyTheHumanFeelsIt) {
  Effects();
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  Player* ai = Racer("AI", {4, 0, 0}, Driver::AI);
  // The pad and the crate stand away from both racers, so the positions checked below show that
  // the effect appears at the thing hit and not at the racer.
  auto* pad = At("Pad", {2, 0, 40})->AddComponent<Booster>();
  auto* crate = At("Crate", {-3, 0, 70})->AddComponent<Obstacle>();
  EventBus::Send(std::make_shared<PlayerBoosted>(pad, ai));
  EXPECT_EQ(Copies("Boost FX"), (std::vector<glm::vec3>{{2, 0, 40}}));
  EXPECT_TRUE(heard.empty()) << "an AI racer's boost is not felt";
  EventBus::Send(std::make_shared<PlayerBoosted>(pad, human));
  EventBus::Send(std::make_shared<ObstacleHit>(crate, ai));
  EventBus::Send(std::make_shared<ObstacleHit>(crate, human));
  EXPECT_EQ(Copies("Boost FX").size(), 2u);
  EXPECT_EQ(Copies("Obstacle FX"), (std::vector<glm::vec3>{{-3, 0, 70}, {-3, 0, 70}}));
  EXPECT_EQ(heard, (Seen{"boost", "obstacle"}));
}

TEST_F(EffectsTest, ACrashMarksBothRacersAndIsFeltOnce) {
  Effects();
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  Racer("AI", {0, 0, 2.5f}, Driver::AI);
  Steps(1);
  human->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 5});
  Steps(20);
  std::vector<glm::vec3> sparks = Copies("Crash FX");
  ASSERT_EQ(sparks.size(), 2u) << "each racer reports the contact from its own side";
  // The order in which the two sides report is not relied on. Sorted by z, the first copy belongs
  // to the human, who comes from z = 0, and the second to the AI racer ahead.
  std::sort(sparks.begin(), sparks.end(), [](glm::vec3 a, glm::vec3 b) { return a.z < b.z; });
  EXPECT_LT(sparks[0].z, 1.0f) << "one at the human racer";
  EXPECT_GT(sparks[1].z, 1.5f) << "one at the AI racer";
  EXPECT_EQ(heard, (Seen{"crash"}));
}

TEST_F(EffectsTest, EffectsGoAfterThreeSecondsAndAMissingOneStillLetsTheFeedbackPlay) {
  Effects({{"boostFX", nullptr}});
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  auto* crate = At("Crate", {0, 0, 9})->AddComponent<Obstacle>();
  EventBus::Send(std::make_shared<PlayerBoosted>(At("Pad", {0, 0, 5})->AddComponent<Booster>(), human));
  EXPECT_EQ(heard, (Seen{"boost"}));
  EXPECT_TRUE(Copies("Boost FX").empty());
  EventBus::Send(std::make_shared<ObstacleHit>(crate, human));
  // 2.9 s and then 0.2 s more put the checks on either side of the three-second lifetime, at 2.9
  // and 3.1.
  eng.RunFor(2.9f);
  EXPECT_EQ(Copies("Obstacle FX").size(), 1u);
  eng.RunFor(0.2f);
  EXPECT_TRUE(Copies("Obstacle FX").empty());
}

TEST_F(EffectsTest, SpawnerGoesOffForItsExactTagOnly) {
  // The wall is later moved to (0, 0, 5) while spawnAt stays (1, 2, 3), so a position taken
  // relative to the wall would show up as a different value.
  engine::GameObject* wall = Build("Wall", "SpawnEffect", {{"spawnTemplate", "test/Splash.json"}, {"spawnAt", {1, 2, 3}}});
  auto* box = wall->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize({4, 2, 1});
  wall->transform().SetPosition({0, 0, 5});
  // Both crates cross the same box, at x = -1 and x = 1 of its four-unit width. They differ in the
  // case of the tag's first letter, so a single copy means that the comparison is case-sensitive.
  engine::Rigidbody* lower = Crate("player", {-1, 0, 0});
  lower->gameObject().SetTag("player");
  engine::Rigidbody* exact = Crate("Player", {1, 0, 0});
  exact->gameObject().SetTag("Player");
  Steps(1);
  lower->SetVelocity({0, 0, 10});
  exact->SetVelocity({0, 0, 10});
  Steps(50);
  EXPECT_EQ(Copies("Splash"), (std::vector<glm::vec3>{{1, 2, 3}})) << "no reference: spawnAt is a world position";
  wall->GetComponent<SpawnEffect>()->ObjectEffect();
  EXPECT_EQ(Copies("Splash").size(), 1u) << "useAsFunction is off";
}

TEST_F(EffectsTest, SpawnerThatDestroysItselfStillSpawnsForEveryCauseBeforeItGoes) {
  engine::ObjectTemplate t;
  t.path = "test crate";
  engine::ObjectDesc& root = t.Root("Yard");
  root.Child("Marker").Id("marker").At({5, 0, 5});
  // The copy's place is the marker plus spawnAt: (5, 0, 5) + (0, 1, 0) = (5, 1, 5). The marker is
  // found by its id within the same template.
  root.Child("Crate").With("SpawnEffect", {{"spawnTemplate", "test/Splash.json"}, {"useAsFunction", true},
                                           {"destroyThisObject", true}, {"destroyDelay", 0.5},
                                           {"spawnPositionReference", {{"ref", "marker"}}}, {"spawnAt", {0, 1, 0}}});
  auto* spawner = eng.Spawn(t)->GetComponentInChildren<SpawnEffect>();
  // A checked handle is needed because the crate destroys itself during the test, after which
  // `spawner` must not be used.
  engine::Ref<engine::GameObject> crate(&spawner->gameObject());
  spawner->ObjectEffect();
  EXPECT_EQ(Copies("Splash"), (std::vector<glm::vec3>{{5, 1, 5}}));
  eng.RunFor(0.3f);
  spawner->ObjectEffect();  // within the destroy delay
  EXPECT_EQ(Copies("Splash").size(), 2u);
  // This is 0.6 s after the first call but only 0.3 s after the second. The crate being gone
  // therefore shows that the later call did not restart the 0.5 s delay.
  eng.RunFor(0.3f);
  EXPECT_FALSE(crate.Alive()) << "gone half a second after the first spawn";
  EXPECT_EQ(Copies("Splash").size(), 2u) << "the copies are not the spawner's to destroy";
}

// A called effect lands at its reference's place in the world plus the
// offset, or at the offset itself without a reference, every time alike
// (the offset is a setting, not a running sum), turned as set.
TEST_F(EffectsTest, ACalledEffectLandsAtItsReferencePlusTheOffset) {
  struct Case {
    const char* name;
    bool withReference;
    glm::vec3 offset;
    glm::vec3 expected;
  };
  // The marker stands 5 along x and z inside a yard that is itself 100 along x.
  const Case cases[] = {
      {"at the marker", true, {0, 0, 0}, {105, 0, 5}},
      {"above the marker", true, {0, 2, 0}, {105, 2, 5}},
      {"no reference", false, {0, 0, 7}, {0, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ObjectTemplate t;
    t.path = std::string("test yard ") + c.name;
    engine::ObjectDesc& root = t.Root("Yard").At({100, 0, 0});
    root.Child("Marker").Id("marker").At({5, 0, 5});
    engine::Json fields = {{"objectEffect", "test/Splash.json"}, {"onPosition", {c.offset.x, c.offset.y, c.offset.z}},
                           {"atRotation", {0, 90, 0}}};
    if (c.withReference) fields["refTransformPosition"] = {{"ref", "marker"}};
    root.Child("Spawner").With("InstantiateEffect", fields);
    auto* spawner = eng.Spawn(t)->GetComponentInChildren<InstantiateEffect>();
    spawner->ObjectEffect();
    spawner->ObjectEffect();
    ASSERT_EQ(Copies("Splash"), (std::vector<glm::vec3>{c.expected, c.expected}));
    for (int s = 0; s < eng.SceneCount(); ++s)
      for (auto& o : eng.FindSceneData(eng.GetSceneAt(s).handle())->objects)
        if (o->Name() == "Splash" && !o->IsDestroyPending()) {
          const glm::vec3 forward = o->transform().rotation() * glm::vec3(0, 0, 1);
          EXPECT_NEAR(forward.x, 1.0f, 1e-4f) << "turned 90 degrees about y";
          engine::Destroy(o.get());
        }
    eng.Frame();
  }
}

TEST_F(EffectsTest, DelayedSpawnsWaitAndDieWithTheirSpawner) {
  engine::GameObject* a = Build("A", "SpawnEffect", {{"spawnTemplate", "test/Splash.json"}, {"useAsFunction", true},
                                                     {"spawnDelay", 0.5}});
  engine::GameObject* b = Build("B", "InstantiateEffect", {{"objectEffect", "test/Splash.json"}, {"spawnDelay", 0.5},
                                                           {"onPosition", {0, 0, 7}}});
  a->GetComponent<SpawnEffect>()->ObjectEffect();
  b->GetComponent<InstantiateEffect>()->ObjectEffect();
  eng.RunFor(0.4f);
  EXPECT_TRUE(Copies("Splash").empty());
  eng.RunFor(0.2f);
  EXPECT_EQ(Copies("Splash").size(), 2u);
  // Gives both spawners a new wait of 0.5 s, so that something is pending when one is switched off
  // and the other destroyed. The full second that follows would be long enough for either to
  // spawn.
  a->GetComponent<SpawnEffect>()->ObjectEffect();
  b->GetComponent<InstantiateEffect>()->ObjectEffect();
  a->SetActive(false);
  engine::Destroy(b);
  eng.RunFor(1.0f);
  EXPECT_EQ(Copies("Splash").size(), 2u) << "a switched-off or destroyed spawner spawns nothing more";
}

}  // namespace
}  // namespace racetest
