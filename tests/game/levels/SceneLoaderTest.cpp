/*
 * Checks components that change scenes: two loaders that replace their scene after a delay, one
 * that reloads the active scene, and the game manager with its switches. A test describes its
 * scenes as JSON, installs them, loads one and advances the engine in frames of 0.02 s, then looks
 * at which scenes are loaded and at the time scale.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelTestScenes.h"
#include "game/levels/ResetScene.h"
#include "game/services/ServiceQueues.h"

namespace {

class SceneLoaderTest : public ServiceQueueTest {
 protected:
  SceneLoaderTest() : scenes(eng) { eng.SetFixedFrameTime(0.02f); }

  // Boots a scene with a single loader in it. The target is pasted in as raw JSON, so a scene path
  // carries its own quotes and "null" becomes a JSON null.
  void Boot(const std::string& loaderType, const char* target = "\"scenes/L0.scene.json\"") {
    scenes.Set("Boot", std::string(R"([{"name": "Loader", "components": [{"type": ")") + loaderType +
                           R"(", "sceneToLoad": )" + target + "}]}]");
    scenes.Install(1);
    eng.LoadScene(0);
    eng.RunFrames(1);
  }
  bool Loaded(const char* name) const { return eng.GetSceneByName(name).IsValid(); }

  // Must stay above the scenes member, which is constructed from it.
  engine::Engine eng;
  level_test::TestScenes scenes;
};

TEST_F(SceneLoaderTest, EachLoaderReplacesItsSceneAfterItsDelayAtNormalSpeed) {
  struct Case {
    const char* type;
    float delay;
  } cases[] = {{"LoadSceneLoader", 0.1f}, {"LoadScene", 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Boot(c.type);
    // Half speed: the delay is game time, so it takes twice as long, and the
    // loader puts the speed back.
    engine::Time::SetTimeScale(0.5f);
    // RunFor counts unscaled time. For the 5 s loader this runs 9.9 s, or 4.95 s of game time,
    // just short of the delay. The 0.14 s that follow bring it to 5.02 s. For the 0.1 s loader the
    // two points are 0.05 s and 0.12 s.
    eng.RunFor(2 * c.delay - 0.1f);
    EXPECT_FALSE(Loaded("L0"));
    eng.RunFor(0.14f);
    EXPECT_TRUE(Loaded("L0"));
    EXPECT_FALSE(Loaded("Boot"));
    EXPECT_EQ(eng.SceneCount(), 1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  }
}

TEST_F(SceneLoaderTest, LeavingTheSceneBeforeTheDelayLoadsNothing) {
  Boot("LoadScene");
  eng.RunFor(1.0f);
  eng.LoadScene("Stray");
  // Six seconds have passed in total, beyond the 5 s delay, so a loader that outlived its scene
  // would have fired by now.
  eng.RunFor(5.0f);
  EXPECT_TRUE(Loaded("Stray"));
  EXPECT_FALSE(Loaded("L0"));
}

TEST_F(SceneLoaderTest, AnUnsetTargetFailsWhenTheDelayHasPassed) {
  Boot("LoadSceneLoader", "null");
  engine::Time::SetTimeScale(0.5f);
  // At half speed 0.3 s is 0.15 s of game time, past the 0.1 s delay. The error comes out of
  // RunFor itself, and no half-made load may stay queued behind it.
  EXPECT_THROW(eng.RunFor(0.3f), engine::NullReferenceError);
  EXPECT_FALSE(eng.HasPendingSceneLoads());
  // The speed is put back before the target is looked at.
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(SceneLoaderTest, ResetLoadsTheActiveSceneAgainAlone) {
  scenes.Set("L0", R"([{"name": "Reset", "components": [{"type": "ResetScene"}]}])");
  scenes.Install(1);
  eng.LoadScene("Main");
  eng.LoadScene("L0", engine::LoadSceneMode::Additive);
  eng.RunFrames(1);
  // Loading additively leaves Main active, so L0 has to be made active before it can be the scene
  // that is reset.
  ASSERT_TRUE(eng.SetActiveScene(eng.GetSceneByName("L0")));
  // A Ref reads as null once its object is destroyed, which makes it possible to ask about the old
  // component after the reload.
  engine::Ref<ResetScene> first(engine::FindObjectOfType<ResetScene>());
  first->ResetThisScene();
  eng.RunFrames(1);
  EXPECT_FALSE(first.Get());
  EXPECT_TRUE(engine::FindObjectOfType<ResetScene>());
  EXPECT_EQ(eng.SceneCount(), 1);
  EXPECT_FALSE(Loaded("Main"));
}

TEST_F(SceneLoaderTest, GameManagerStartsAnalyticsAndHoldsTheSwitches) {
  EXPECT_FALSE(sdk::analytics::AnalyticsService::IsInitialized());
  // The content asks for the opposite of the value expected below, so the check can tell which of
  // the two wins.
  scenes.Set("L0", R"([{"name": "Game Manager", "components": [{"type": "GameManager", "watchAdvertisements": false}]}])");
  scenes.Install(1);
  eng.LoadScene("L0");
  eng.RunFrames(1);
  EXPECT_TRUE(sdk::analytics::AnalyticsService::IsInitialized());
  GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(gm.watchAdvertisements);  // set at creation, whatever the content says
  gm.ToggleAds();
  EXPECT_FALSE(gm.watchAdvertisements);
  gm.ToggleAds();
  EXPECT_TRUE(gm.watchAdvertisements);

  // Controls bound in content call them by name.
  const engine::ComponentType* type = engine::ComponentRegistry::Find("GameManager");
  ASSERT_NE(type, nullptr);
  // A method with a parameter takes it as a pointer to a JSON value; one without gets null.
  const engine::Json quarter = 0.25;
  type->FindMethod("ChangeTimeScale")->call(gm, &quarter);
  EXPECT_EQ(engine::Time::TimeScale(), 0.25f);
  type->FindMethod("ToggleAds")->call(gm, nullptr);
  EXPECT_FALSE(gm.watchAdvertisements);
}

}  // namespace
