// Scene singletons, the effect spawner and random picks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "game/foundations/views/FXSpawner.h"
#include "game/foundations/views/Random.h"
#include "game/foundations/views/Singleton.h"

namespace {

// The type passes itself to the template, which gives each singleton type its own cached instance.
struct ScoreSystem : Singleton<ScoreSystem> {
  int id = 0;
};
struct OtherSystem : Singleton<OtherSystem> {};

class HelpersTest : public ::testing::Test {
 protected:
  HelpersTest() { eng.SetFixedFrameTime(0.1f); }
  engine::Engine eng;
};

TEST_F(HelpersTest, SingletonIsLookedUpAndLookedUpAgainAfterDestruction) {
  try {
    // Nothing is created on demand here: asking for a singleton that no scene holds throws, and
    // the message names the type.
    ScoreSystem::Instance();
    FAIL() << "no failure";
  } catch (const engine::NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "ScoreSystem could not be found in scene.");
  }
  auto* first = eng.CreateObject("Systems")->AddComponent<ScoreSystem>();
  auto* second = eng.CreateObject("Spare")->AddComponent<ScoreSystem>();
  // With two candidates the first one created is returned, and the second is simply left unused.
  EXPECT_EQ(&ScoreSystem::Instance(), first);
  EXPECT_EQ(&Singleton<ScoreSystem>::Instance(), first);  // cached
  EXPECT_THROW(OtherSystem::Instance(), engine::NullReferenceError);  // each type its own cache
  eng.Destroy(&first->gameObject());
  eng.FlushDestruction();
  // The cache must notice that its object is gone and search again, which now finds the spare.
  EXPECT_EQ(&ScoreSystem::Instance(), second);
}

class SpawnFXTest : public HelpersTest {
 protected:
  SpawnFXTest() { spark.Root("Spark"); }
  engine::ObjectTemplate spark;
};

TEST_F(SpawnFXTest, LifetimeZeroIsGoneAfterTheFrameAndNegativeStays) {
  // Held as Refs, which turn false once their object is destroyed. Plain pointers would dangle and
  // could not be tested.
  engine::Ref<engine::GameObject> gone = Orbek::FXSpawner::SpawnFX(&spark, glm::vec3(0), glm::quat(1, 0, 0, 0), nullptr, 0);
  engine::Ref<engine::GameObject> kept = Orbek::FXSpawner::SpawnFX(&spark, glm::vec3(0), glm::quat(1, 0, 0, 0), nullptr, -1);
  engine::Ref<engine::GameObject> timed = Orbek::FXSpawner::SpawnFX(&spark, glm::vec3(0), glm::quat(1, 0, 0, 0), nullptr, 1.0f);
  ASSERT_TRUE(gone && kept && timed);
  eng.Frame();
  EXPECT_FALSE(gone);
  EXPECT_TRUE(timed);
  // Together with the frame before, 1.1 s have passed, just more than the lifetime of one second.
  eng.RunFor(1.0f);
  EXPECT_FALSE(timed);
  eng.RunFor(10.0f);
  EXPECT_TRUE(kept);
}

TEST_F(SpawnFXTest, SpawnsAtTheTargetAndUnderTheParent) {
  engine::GameObject* target = eng.CreateObject("Racer");
  target->transform().SetPosition(glm::vec3(1, 2, 3));
  glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  target->transform().SetRotation(turned);
  engine::GameObject* parent = eng.CreateObject("Effects");
  // The parent is moved away from the origin so that world and local positions differ in the last
  // check.
  parent->transform().SetPosition(glm::vec3(0, 0, 10));

  engine::GameObject* loose = Orbek::FXSpawner::SpawnFX(&spark, target->transform(), -1);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(loose->transform().position(), glm::vec3(1, 2, 3)), 0, 1e-5);
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(loose->transform().rotation(), turned)), 1, 1e-5);

  engine::GameObject* child = Orbek::FXSpawner::SpawnFX(&spark, target->transform(), &parent->transform(), -1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->transform().parent(), &parent->transform());
  // The target's position counts as a world position even under a parent. Taken as local to the
  // parent at z = 10, it would put the child at z = 13 instead of 3.
  EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(1, 2, 3)), 0, 1e-5);
}

TEST_F(SpawnFXTest, AbsentTemplateWarnsAndSpawnsNothing) {
  engine::Log::Capture cap;
  std::shared_ptr<const engine::ObjectTemplate> none;
  // A missing effect is not fatal: the caller gets null back and a warning is logged, so the
  // result has to be checked before use.
  EXPECT_EQ(Orbek::FXSpawner::SpawnFX(none, glm::vec3(0), glm::quat(1, 0, 0, 0), nullptr, 3), nullptr);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "fxPrafab is null"));
}

TEST(RandomTest, ElementPicksEveryPositionAndFailsOnAnEmptyList) {
  Orbek::Random::Random random;
  std::vector<std::string> one{"only"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(random.Element(one), "only");
  const std::vector<int> two{4, 7};
  std::set<int> seen;
  // With 200 fair draws from two elements, missing one of them is practically impossible.
  for (int i = 0; i < 200; ++i) seen.insert(random.Element(two));
  EXPECT_EQ(seen, (std::set<int>{4, 7}));
  std::vector<int> empty;
  try {
    random.Element(empty);
    FAIL() << "no failure";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_STREQ(e.what(), "Collection must not be empty.");
  }
}

TEST(RandomTest, GlobalSeedMakesEveryGeneratorReproducible) {
  // Makes new generators on every call, because a global seed has to be set before a generator is
  // created to affect it. Their draws are interleaved: even positions come from the first, odd
  // ones from the second.
  auto picks = [] {
    std::vector<std::size_t> out;
    Orbek::Random::Random a, b;  // two users, each with its own generator
    for (int i = 0; i < 8; ++i) {
      out.push_back(a.NextIndex(1000));
      out.push_back(b.NextIndex(1000));
    }
    return out;
  };
  Orbek::Random::Random::SetGlobalSeed(1234);
  auto first = picks();
  // Setting the same seed again starts over, so the next two generators repeat the first two.
  Orbek::Random::Random::SetGlobalSeed(1234);
  EXPECT_EQ(picks(), first);
  Orbek::Random::Random::SetGlobalSeed(99);
  EXPECT_NE(picks(), first);
  // The global seed is static and would otherwise reach the tests that run later in this process.
  Orbek::Random::Random::ClearGlobalSeed();
  // The two generators of one seed are not copies of each other.
  std::vector<std::size_t> a, b;
  // Takes the interleaved draws apart again, one list for each generator.
  for (std::size_t i = 0; i < first.size(); i += 2) {
    a.push_back(first[i]);
    b.push_back(first[i + 1]);
  }
  EXPECT_NE(a, b);
}

TEST(RandomTest, RangeAndDoubleStayInBounds) {
  Orbek::Random::Random random(7);
  for (int i = 0; i < 1000; ++i) {
    // The lower bound is included and the upper one is not, so the results run from -3 to 3.
    int r = random.Range(-3, 4);
    EXPECT_GE(r, -3);
    EXPECT_LT(r, 4);
    double d = random.NextDouble();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
  // An empty range returns its bound instead of failing.
  EXPECT_EQ(random.Range(5, 5), 5);
}

}  // namespace
