#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"

using engine::Engine;
using engine::LoadSceneMode;
using enginetest::Journal;
using enginetest::Probe;

namespace {

struct SceneTest : ::testing::Test {
  SceneTest() {
    eng.SetFixedFrameTime(0.02f);
    Journal().clear();
    // The order of registration gives the build indices: Boot 0, Main 1, Level 2.
    for (const char* name : {"Boot", "Main", "Level"})
      eng.RegisterScene(name, [name, this](engine::Scene) {
        // The tag is set after AddComponent returns, yet the tests expect it on the create lines,
        // so the hooks must be held back until the scene is built.
        eng.CreateObject(std::string(name) + "Root")->AddComponent<Probe>()->tagName = name;
      });
    // The notification goes into the journal too, which places it among the component hooks.
    eng.sceneLoaded.Add([this](engine::Scene s, LoadSceneMode m) {
      loads.push_back({s.name(), m});
      Journal().push_back(s.name() + ":loaded");
    });
  }
  Engine eng;
  std::vector<std::pair<std::string, LoadSceneMode>> loads;
};

TEST_F(SceneTest, LoadsHappenAtTheNextFrameAndSingleReplacesAll) {
  eng.LoadScene("Main");
  // The load is only queued so far.
  EXPECT_EQ(eng.SceneCount(), 0);
  eng.Frame();
  ASSERT_EQ(eng.SceneCount(), 1);
  EXPECT_EQ(eng.ActiveScene().name(), "Main");
  EXPECT_EQ(eng.ActiveScene().buildIndex(), 1);
  engine::Ref<engine::GameObject> mainRoot(eng.FindObjectByName("MainRoot"));
  eng.LoadScene("Level", LoadSceneMode::Additive);
  eng.Frame();
  EXPECT_EQ(eng.SceneCount(), 2);
  EXPECT_EQ(eng.ActiveScene().name(), "Main");  // additive loads don't change the active scene
  EXPECT_TRUE(eng.SetActiveScene(eng.GetSceneByName("Level")));
  engine::Scene level = eng.GetSceneByName("Level");
  // A single load replaces every loaded scene, including the earlier copy of Main itself, so
  // mainRoot must go absent although a new MainRoot is made.
  eng.LoadScene("Main");
  eng.Frame();
  EXPECT_FALSE(mainRoot);
  EXPECT_FALSE(level.IsValid());
  EXPECT_EQ(eng.SceneCount(), 1);
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[1], std::make_pair(std::string("Level"), LoadSceneMode::Additive));
  // Each scene's components are created and enabled before the notification
  // and started after it; a single load ends the old scenes before the new
  // one's components are made.
  auto lifeOf = [](const std::string& scene) {
    std::vector<std::string> life;
    // Keeps one scene's lines and strips the tag: "Level:create" becomes "create".
    for (const std::string& j : Journal())
      if (j.starts_with(scene + ":")) life.push_back(j.substr(scene.size() + 1));
    return life;
  };
  EXPECT_EQ(lifeOf("Level"), (std::vector<std::string>{"create", "enable", "loaded", "start", "disable", "destroy"}));
  // Main was loaded twice, so one full life is followed by a second that has only got as far as
  // start.
  EXPECT_EQ(lifeOf("Main"), (std::vector<std::string>{"create", "enable", "loaded", "start", "disable", "destroy",
                                                      "create", "enable", "loaded", "start"}));
}

// The kept object lives through two single loads while a delayed call is pending. The call must
// neither be lost with the old scenes nor run twice.
TEST_F(SceneTest, PersistentObjectsOutliveSingleLoadsAndKeepTheirDelayedCalls) {
  eng.LoadScene("Main");
  eng.Frame();
  engine::GameObject* keep = eng.CreateObject("Keeper");
  engine::GameObject* child = eng.CreateObject("KeeperChild", &keep->transform());
  Probe* probe = child->AddComponent<Probe>();
  engine::Ref<Probe> kept(probe);
  eng.DontDestroyOnLoad(*child);  // a child takes its root along
  EXPECT_EQ(keep->GetScene(), eng.PersistentScene());
  EXPECT_EQ(child->GetScene(), eng.PersistentScene());
  // Due after 0.1 s, about five frames. The first load takes one frame, so the call falls due
  // during RunFor, after the second load was queued.
  probe->Invoke("Poke", 0.1f);
  eng.LoadScene("Level");
  eng.Frame();
  eng.LoadScene("Main");
  eng.RunFor(0.2f);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pokes, 1);
  EXPECT_GT(kept->frames, 5);
  EXPECT_EQ(eng.FindObjectByName("KeeperChild"), child);
  // A search for a single Probe gives the one in the loaded scene, ahead of the older persistent
  // one; the list holds both.
  EXPECT_EQ(eng.FindObjectOfType<Probe>(), eng.FindObjectByName("MainRoot")->GetComponent<Probe>());
  EXPECT_EQ(eng.FindObjectsOfType<Probe>().size(), 2u);
  // Not counted among the loaded scenes and never the active one.
  EXPECT_EQ(eng.SceneCount(), 1);
  EXPECT_EQ(eng.ActiveScene().name(), "Main");
  EXPECT_FALSE(eng.SetActiveScene(eng.PersistentScene()));
  EXPECT_EQ(eng.PersistentScene().name(), "DontDestroyOnLoad");
  // Unloading takes effect at once: the reference is checked with no frame in between.
  eng.UnloadScene(eng.PersistentScene());
  EXPECT_FALSE(kept);
  EXPECT_FALSE(eng.PersistentScene().IsValid());
}

TEST_F(SceneTest, UnknownSceneIsAnErrorLineAndLoadsNothing) {
  engine::Log::Capture cap;
  eng.LoadScene("Nowhere");
  eng.Frame();
  EXPECT_TRUE(cap.ContainsText("Nowhere"));
  EXPECT_EQ(eng.SceneCount(), 0);
}

// Shows both ways to write a reference: an object with "ref", or just the id as a string.
// References use the id "wheel", not the name "Wheel", and "component" picks a component on that
// object.
const char* kTemplate = R"({"objects": [{"id": "root", "name": "Racer", "components": [
    {"type": "Probe", "tagName": "root", "buddy": {"ref": "wheel"}, "buddyProbe": {"ref": "wheel", "component": "Probe"}}],
  "children": [{"id": "wheel", "name": "Wheel", "position": [1, 0, 0],
                "components": [{"type": "Probe", "tagName": "wheel", "buddy": "root"}]}]}]})";

TEST_F(SceneTest, SpawnedCopiesReferToTheirOwnObjects) {
  auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(kTemplate), "test.json");
  engine::GameObject* a = eng.Spawn(*tmpl, {0, 0, 5}, glm::quat(1, 0, 0, 0));
  engine::GameObject* b = eng.Spawn(*tmpl, {0, 0, 9}, glm::quat(1, 0, 0, 0));
  Probe* ra = a->GetComponent<Probe>();
  Probe* rb = b->GetComponent<Probe>();
  ASSERT_TRUE(ra && rb);
  // Each root's buddy must be the wheel under that same root. References tied to the template or
  // to the first copy would fail for b.
  EXPECT_EQ(ra->buddy->transform().parent(), &a->transform());
  EXPECT_EQ(rb->buddy->transform().parent(), &b->transform());
  EXPECT_EQ(rb->buddyProbe.Get(), rb->buddy->GetComponent<Probe>());
  // A full circle: from b's root to its wheel's Probe and back to b.
  EXPECT_EQ(rb->buddyProbe->buddy.Get(), b);
  // The wheel's offset is (1, 0, 0), so its z is that of the spawn position.
  EXPECT_NEAR(rb->buddy->transform().position().z, 9, 1e-5);
  // Both copies were created as a whole: root and wheel before either enabled.
  std::vector<std::string> first(Journal().begin(), Journal().begin() + 4);
  EXPECT_EQ(first, (std::vector<std::string>{"root:create", "wheel:create", "root:enable", "wheel:enable"}));
}

// A placed template's own objects are reached by a path below the placement's id.
TEST_F(SceneTest, AReferenceReachesBelowAPlacedTemplateByPath) {
  engine::Assets::Put<engine::ObjectTemplate>("templates/Rig.json",
                                              engine::ObjectTemplate::FromJson(engine::Json::parse(kTemplate), "templates/Rig.json"));
  auto scene = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{"name": "Level", "children": [
    {"template": "templates/Rig.json", "id": "rig", "name": "Placed"},
    {"name": "User", "components": [{"type": "Probe", "buddy": {"ref": "rig/Wheel"},
                                     "buddyProbe": {"ref": "rig/Wheel", "component": "Probe"}}]}]}]})"),
                                                "scene.json");
  engine::GameObject* level = eng.Spawn(*scene);
  Probe* user = level->transform().Find("User")->GetComponent<Probe>();
  engine::Transform* wheel = level->transform().Find("Placed/Wheel");
  ASSERT_TRUE(user && wheel);
  EXPECT_EQ(user->buddy.Get(), &wheel->gameObject());
  EXPECT_EQ(user->buddyProbe.Get(), wheel->GetComponent<Probe>());

  auto wrong = engine::ObjectTemplate::FromJson(engine::Json::parse(R"({"objects": [{"name": "Level", "children": [
    {"template": "templates/Rig.json", "id": "rig", "name": "Placed"},
    {"name": "User", "components": [{"type": "Probe", "buddy": {"ref": "rig/Tyre"}}]}]}]})"),
                                                "bad.json");
  EXPECT_THROW(eng.Spawn(*wrong), engine::ContentError) << "a path to nothing is an error";
}

// Each template has a single mistake, which Check returns as one error without throwing, while
// Spawn throws. In the third case the object is named by its path from the root, 'A/B'.
TEST_F(SceneTest, ContentErrorsNameFileObjectAndField) {
  struct Case { const char* json; const char* where; };
  for (Case c : {Case{R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "unknown component type"},
                 Case{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": "x"}]}]})",
                      "field 'value'"},
                 Case{R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "colour": 1}]}]}]})",
                      "object 'A/B': field 'colour'"},
                 Case{R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": {"ref": "ghost"}}]}]})",
                      "ghost"}}) {
    auto tmpl = engine::ObjectTemplate::FromJson(engine::Json::parse(c.json), "bad.json");
    auto errors = tmpl->Check();
    ASSERT_EQ(errors.size(), 1u) << c.json;
    std::string what = errors[0].what();
    EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find(c.where), std::string::npos) << what;
    EXPECT_THROW(eng.Spawn(*tmpl), engine::ContentError);
  }
  // Passing true includes inactive objects, so a half-built copy that was never activated would be
  // counted as well.
  EXPECT_EQ(eng.FindObjectsOfType<Probe>(true).size(), 0u);  // a failed spawn leaves nothing behind
}

}  // namespace
