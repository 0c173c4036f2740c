// The order in which components get their frame hook, kept as objects come,
// go, move and switch: scene order, then the object's order in its scene,
// then the component's in its object, as the scenes hold them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;

namespace {

std::vector<const Component*>& Calls() {
  static std::vector<const Component*> calls;
  return calls;
}

class Ticker : public Component {
 public:
  std::function<void()> during;  // runs inside its own frame hook
  void OnFrame() override {
    Calls().push_back(this);
    if (during) during();
  }
};

class Still : public Component {};  // leaves every hook empty

struct TickOrderTest : ::testing::Test {
  TickOrderTest() {
    eng.SetFixedFrameTime(0.02f);
    Calls().clear();
  }
  std::vector<GameObject*> Objects() const {
    std::vector<GameObject*> out;
    auto add = [&](engine::Scene s) {
      if (!s.IsValid()) return;
      for (auto& o : eng.FindSceneData(s.handle())->objects) out.push_back(o.get());
    };
    for (int i = 0; i < eng.SceneCount(); ++i) add(eng.GetSceneAt(i));
    add(eng.PersistentScene());
    return out;
  }
  // What a walk over every scene finds ticking now.
  std::vector<const Component*> Expected() const {
    std::vector<const Component*> out;
    for (GameObject* o : Objects()) {
      if (!o->ActiveInHierarchy()) continue;
      for (auto& c : o->Components())
        if (auto* t = dynamic_cast<Ticker*>(c.get()); t && t->Enabled() && !t->IsDestroyPending()) out.push_back(t);
    }
    return out;
  }
  std::vector<const Component*> Frame() {
    Calls().clear();
    eng.Frame();
    return Calls();
  }
  Engine eng;
};

TEST_F(TickOrderTest, FollowsTheScenesThroughComingGoingMovingAndSwitching) {
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  engine::Scene first = eng.CreateScene("first");
  engine::Scene second = eng.CreateScene("second");
  for (int round = 0; round < 400; ++round) {
    std::vector<GameObject*> objects = Objects();
    const int ops = 1 + static_cast<int>(pick(4));
    for (int k = 0; k < ops; ++k) {
      GameObject* some = objects.empty() ? nullptr : objects[pick(objects.size())];
      switch (objects.empty() ? 0 : pick(9)) {
        case 0:
        case 1: {  // a new object, sometimes a batch of them, in either scene or under another
          eng.SetActiveScene(pick(2) ? first : second);
          Engine::CreationBatch batch(eng);
          const int count = pick(3) ? 1 : 4;
          for (int i = 0; i < count; ++i) {
            GameObject* o = eng.CreateObject("o", some && pick(2) ? &some->transform() : nullptr);
            if (pick(3)) o->AddComponent<Ticker>();
            if (pick(3)) o->AddComponent<Still>();
            o->AddComponent<Ticker>();
          }
          break;
        }
        case 2: some->AddComponent<Ticker>(); break;
        case 3: eng.Destroy(some); break;
        case 4:
        case 5: some->SetActive(!some->ActiveSelf()); break;
        case 6:
          for (auto& c : some->Components())
            if (auto* t = dynamic_cast<Ticker*>(c.get())) t->SetEnabled(!t->Enabled());
          break;
        case 7:
          if (pick(4) == 0) eng.DontDestroyOnLoad(*some);
          break;
        case 8: {
          // Within its scene, and under a parent as active as the one
          // before: a move is not the way to switch an object on or off.
          engine::Transform* to = pick(3) ? &objects[pick(objects.size())]->transform() : nullptr;
          engine::Transform* from = some->transform().parent();
          auto active = [](engine::Transform* t) { return !t || t->gameObject().ActiveInHierarchy(); };
          if ((!to || to->gameObject().GetScene() == some->GetScene()) && active(to) == active(from))
            some->transform().SetParent(to, false);
          break;
        }
      }
    }
    // Components made this round start at the frame's beginning, before the walk.
    const std::vector<const Component*> expected = Expected();
    ASSERT_EQ(Frame(), expected) << "round " << round;
  }
}

TEST_F(TickOrderTest, AWalkSeesTheListAsItStoodWhenItBegan) {
  GameObject* a = eng.CreateObject("a");
  GameObject* b = eng.CreateObject("b");
  GameObject* c = eng.CreateObject("c");
  GameObject* d = eng.CreateObject("d");
  auto* ta = a->AddComponent<Ticker>();
  auto* tb = b->AddComponent<Ticker>();
  auto* tc = c->AddComponent<Ticker>();
  auto* td = d->AddComponent<Ticker>();
  engine::Scene other = eng.CreateScene("other");
  eng.SetActiveScene(other);
  auto* te = eng.CreateObject("e")->AddComponent<Ticker>();
  EXPECT_EQ(Frame(), (std::vector<const Component*>{ta, tb, tc, td, te}));
  c->SetActive(false);
  eng.Frame();
  // Switched on behind the walk: not in this walk. Switched off and on
  // again before the walk reaches it: still in it. Destroyed at once
  // (its scene unloaded): gone from it.
  ta->during = [&] {
    c->SetActive(true);
    b->SetActive(false);
    b->SetActive(true);
    d->SetActive(false);
    eng.UnloadScene(other);
  };
  EXPECT_EQ(Frame(), (std::vector<const Component*>{ta, tb}));
  ta->during = nullptr;
  EXPECT_EQ(Frame(), (std::vector<const Component*>{ta, tb, tc}));
}

}  // namespace
