#include <gtest/gtest.h>

#include <tuple>

#include "Probe.h"
#include "engine/core/Engine.h"

using engine::Engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

struct LifecycleTest : ::testing::Test {
  LifecycleTest() {
    // Each Frame() call without an argument now advances 0.02 s, which the delays below are
    // counted in.
    eng.SetFixedFrameTime(0.02f);
    Journal().clear();
  }
  // The batch holds the create and enable hooks back until the function returns, by which time
  // tagName is set, so their journal lines carry the right tag.
  Probe* MakeProbe(const char* tag, engine::Transform* parent = nullptr) {
    Engine::CreationBatch batch(eng);
    auto* p = eng.CreateObject(tag, parent)->AddComponent<Probe>();
    p->tagName = tag;
    return p;
  }
  Engine eng;
};

TEST_F(LifecycleTest, BatchCreatesEveryComponentBeforeAnyEnableOrStart) {
  {
    Engine::CreationBatch batch(eng);
    auto* a = eng.CreateObject("a")->AddComponent<Probe>();
    a->tagName = "a";
    auto* b = eng.CreateObject("b")->AddComponent<Probe>();
    b->tagName = "b";
    EXPECT_TRUE(Journal().empty());
  }
  // Closing the batch runs all creates before the first enable, so an enable hook can rely on its
  // neighbours having been created. Start waits for the next frame.
  std::vector<std::string> expected{"a:create", "b:create", "a:enable", "b:enable"};
  EXPECT_EQ(Journal(), expected);
  eng.Frame();
  expected.insert(expected.end(), {"a:start", "b:start"});
  EXPECT_EQ(Journal(), expected);
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstStepAndFrame) {
  Probe* p = MakeProbe("p");
  EXPECT_EQ(p->steps, 0);
  eng.Frame();
  // Steps and frames are only counted, not written to the journal, so start remains its last
  // entry.
  EXPECT_EQ(Journal().back(), "p:start");
  EXPECT_EQ(p->steps, 1);
  EXPECT_EQ(p->frames, 1);
}

TEST_F(LifecycleTest, DestructionIsDeferredAndReferencesGoAbsent) {
  Probe* p = MakeProbe("p");
  engine::Ref<Probe> ref(p);
  engine::Ref<engine::GameObject> obj(&p->gameObject());
  eng.Frame();
  eng.Destroy(&p->gameObject());
  EXPECT_TRUE(ref);  // still there until the end of the frame
  eng.Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(obj);
  // A new object that reuses the slot must not revive the old reference.
  MakeProbe("q");
  EXPECT_FALSE(ref);
  // Making q added two lines, q:create and q:enable, so p's last two lines are the fourth and
  // third from the end.
  EXPECT_EQ(Journal()[Journal().size() - 4], "p:disable");
  EXPECT_EQ(Journal()[Journal().size() - 3], "p:destroy");
}

TEST_F(LifecycleTest, DelayedDestructionAndComponentOnly) {
  Probe* p = MakeProbe("p");
  engine::Ref<engine::GameObject> obj(&p->gameObject());
  auto* extra = p->gameObject().AddComponent<Probe>();
  extra->tagName = "x";
  engine::Ref<Probe> extraRef(extra);
  eng.Destroy(extra);
  eng.Frame();
  EXPECT_FALSE(extraRef);
  EXPECT_TRUE(obj);
  // Four frames make 0.08 s, short of the delay, and six make 0.12 s. The fifth, at about 0.1 s,
  // isn't checked, as float rounding could tip it either way.
  eng.Destroy(&p->gameObject(), 0.1f);
  eng.RunFrames(4);
  EXPECT_TRUE(obj);
  eng.RunFrames(2);
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndLateCreation) {
  Probe* parent = MakeProbe("parent");
  eng.Frame();
  parent->gameObject().SetActive(false);
  // A component added under an inactive parent waits for activation.
  Probe* child = MakeProbe("child", &parent->transform());
  EXPECT_FALSE(child->WasCreated());
  EXPECT_EQ(Journal().back(), "parent:disable");
  eng.Frame();
  EXPECT_EQ(parent->frames, 1);
  parent->gameObject().SetActive(true);
  EXPECT_TRUE(child->WasCreated());
  eng.Frame();
  EXPECT_EQ(child->frames, 1);
  EXPECT_EQ(parent->frames, 2);
}

// Leaving an inactive parent switches a subtree on just as switching the
// parent on does; going back under it switches the subtree off again.
TEST_F(LifecycleTest, ReparentingOutOfAnInactiveParentStartsTheSubtreeAsActivationDoes) {
  auto journalOf = [&](bool byReparenting) {
    Journal().clear();
    auto* holder = eng.CreateObject("holder");
    holder->SetActive(false);
    Probe* c = MakeProbe("c", &holder->transform());
    Probe* g = MakeProbe("g", &c->transform());
    EXPECT_TRUE(Journal().empty());
    if (byReparenting) c->transform().SetParent(nullptr, true);
    else holder->SetActive(true);
    eng.Frame();
    EXPECT_EQ(c->frames, 1);
    EXPECT_EQ(g->frames, 1);
    return std::tuple{Journal(), c, holder};
  };
  const auto activated = std::get<0>(journalOf(false));
  const auto [reparented, c, holder] = journalOf(true);
  const std::vector<std::string> expected{"c:create", "g:create", "c:enable", "g:enable", "c:start", "g:start"};
  EXPECT_EQ(activated, expected);
  EXPECT_EQ(reparented, expected);

  Journal().clear();
  c->transform().SetParent(&holder->transform(), true);
  EXPECT_FALSE(c->gameObject().ActiveInHierarchy());
  c->transform().SetParent(nullptr, true);
  eng.Frame();
  const std::vector<std::string> roundTrip{"c:disable", "g:disable", "c:enable", "g:enable"};
  EXPECT_EQ(Journal(), roundTrip);
  EXPECT_EQ(c->frames, 2);
}

TEST_F(LifecycleTest, FindsComponentsInParentsChildrenAndScenes) {
  Probe* root = MakeProbe("root");
  auto* mid = eng.CreateObject("mid", &root->transform());
  Probe* leaf = MakeProbe("leaf", &mid->transform());
  EXPECT_EQ(mid->GetComponentInParent<Probe>(), root);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(), leaf);
  // Switching off mid also makes leaf inactive. Lookup by path still finds it, while the searches
  // by type skip it unless true is passed; the one active result is root itself.
  mid->SetActive(false);
  EXPECT_EQ(root->transform().Find("mid/leaf"), &leaf->transform());
  std::vector<Probe*> active, all;
  root->gameObject().GetComponentsInChildren<Probe>(active);
  root->gameObject().GetComponentsInChildren<Probe>(all, true);
  EXPECT_EQ(active.size(), 1u);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(eng.FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(eng.FindObjectsOfType<Probe>(true).size(), 2u);
}

TEST_F(LifecycleTest, WorldTransformFollowsParent) {
  auto* parent = eng.CreateObject("parent");
  parent->transform().SetPosition({0, 0, 10});
  parent->transform().SetRotation(engine::EulerDegrees({0, 90, 0}));
  auto* child = eng.CreateObject("child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  // A turn of 90 degrees about y carries +z to +x, so the child's offset (0, 0, 1) becomes (1, 0,
  // 0) and its world position (1, 0, 10).
  glm::vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.z, 10, 1e-5);
  // With true the world position is kept. If the local offset were kept instead, x would drop to
  // 0.
  child->transform().SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 1, 1e-5);
}

// The table of live addresses grows, and closes the gaps objects leave:
// every live object stays alive to it and every one gone reads as gone.
TEST_F(LifecycleTest, LiveAddressesHoldThroughManyComingAndGoing) {
  std::vector<engine::GameObject*> live;
  std::vector<const void*> gone;
  unsigned seed = 1;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 1500; ++i) live.push_back(eng.CreateObject("o"));
    gone.clear();
    for (std::size_t i = 0; i < live.size();) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 3 == 0) {
        gone.push_back(live[i]);
        gone.push_back(&live[i]->transform());
        eng.Destroy(live[i]);
        live[i] = live.back();
        live.pop_back();
      } else {
        ++i;
      }
    }
    eng.FlushDestruction();
    for (auto* o : live) ASSERT_TRUE(engine::IsAlive(o) && engine::IsAlive(&o->transform()));
    for (const void* p : gone) ASSERT_FALSE(engine::Object::IsLiveAddress(p));
  }
}

}  // namespace
