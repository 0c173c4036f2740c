/*
 * Checks how a View shows and hides its object and how it binds to a model component. Bind stores
 * the target and calls Sync at once; if the model is IViewable, each later OnChanged calls Sync
 * again. The test views record their Sync calls, so the recorded values show which model was
 * synced and when.
 */
#include "game/foundations/views/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

// Change stores the value before raising OnChanged, so listeners read the new one. Writing value
// directly, as MakeModel does, raises nothing.
struct Model : engine::Component, Orbek::Views::IViewable {
  int value = 0;
  void Change(int v) {
    value = v;
    OnChanged.Invoke();
  }
};
struct PlainModel : engine::Component {
  int value = 0;
};

struct PanelView : Orbek::Views::View<> {};

// Sync writes through synced without a check, so the pointer must be set before any bind; MakeView
// does that. The using lines make the binding methods callable from the tests.
struct ModelView : Orbek::Views::View<Model> {
  std::vector<int>* synced = nullptr;
  void Sync(Model& m) override { synced->push_back(m.value); }
  using View::AutoBind;
  using View::Bind;
  using View::TryAutoBind;
  Model* Target() const { return target.Get(); }
};

struct PlainView : Orbek::Views::View<PlainModel> {
  int syncs = 0;
  void Sync(PlainModel&) override { ++syncs; }
  using View::Bind;
};

class ViewTest : public ::testing::Test {
 protected:
  ViewTest() { eng.SetFixedFrameTime(0.02f); }
  ModelView* MakeView(const char* name = "HUD") {
    auto* v = eng.CreateObject(name)->AddComponent<ModelView>();
    v->synced = &synced;
    return v;
  }
  Model* MakeModel(int value) {
    auto* m = eng.CreateObject("Model")->AddComponent<Model>();
    m->value = value;
    return m;
  }
  engine::Engine eng;
  std::vector<int> synced;
};

TEST_F(ViewTest, ShowAndHideSetTheObjectAndRaiseOnEveryCall) {
  auto* view = eng.CreateObject("Panel")->AddComponent<PanelView>();
  std::vector<std::string> events;
  view->OnShow.Add([&] { events.push_back("show"); });
  engine::ListenerToken hide = view->OnHide.Add([&] { events.push_back("hide"); });
  view->Hide();
  EXPECT_FALSE(view->gameObject().ActiveSelf());
  view->Hide();  // already inactive: still announced
  view->Show();
  EXPECT_TRUE(view->gameObject().ActiveSelf());
  // Show(false) acts as a hide and raises OnHide, which gives the last "hide" in the list. The
  // Hide after it goes unheard because its listener has been removed.
  view->Show(false);
  view->OnHide.Remove(hide);
  view->Hide();
  EXPECT_EQ(events, (std::vector<std::string>{"hide", "hide", "show", "hide"}));
}

TEST_F(ViewTest, BindSyncsAtOnceAndOnEveryChange) {
  ModelView* view = MakeView();
  Model* model = MakeModel(1);
  view->Bind(*model);
  EXPECT_EQ(view->Target(), model);
  model->Change(2);
  model->Change(3);
  EXPECT_EQ(synced, (std::vector<int>{1, 2, 3}));
}

// Binding to second does not detach the view from first, and each listener syncs with its own
// model. So first's change adds 2 to the list although the target is already second.
TEST_F(ViewTest, RebindingKeepsTheOldModelsListener) {
  ModelView* view = MakeView();
  Model* first = MakeModel(1);
  Model* second = MakeModel(10);
  view->Bind(*first);
  view->Bind(*second);
  first->Change(2);
  second->Change(20);
  EXPECT_EQ(synced, (std::vector<int>{1, 10, 2, 20}));
  EXPECT_EQ(view->Target(), second);
}

TEST_F(ViewTest, ModelThatIsNotViewableSyncsOnlyOnBind) {
  auto* view = eng.CreateObject("Plain")->AddComponent<PlainView>();
  auto* model = eng.CreateObject("Model")->AddComponent<PlainModel>();
  view->Bind(*model);
  EXPECT_EQ(view->syncs, 1);
}

// The model outlives the view and still raises OnChanged, which must not reach the destroyed view.
// The recorded values belong to the fixture, so they can still be read.
TEST_F(ViewTest, DestroyedViewIsNotSyncedAgain) {
  ModelView* view = MakeView();
  Model* model = MakeModel(1);
  view->Bind(*model);
  eng.Destroy(&view->gameObject());
  eng.FlushDestruction();
  model->Change(2);
  EXPECT_EQ(synced, (std::vector<int>{1}));
}

TEST_F(ViewTest, TryAutoBindFindsTheModelOrLeavesTheTarget) {
  ModelView* view = MakeView();
  // With no model in the scene the call returns false and neither sets a target nor syncs.
  EXPECT_FALSE(view->TryAutoBind());
  EXPECT_EQ(view->Target(), nullptr);
  EXPECT_TRUE(synced.empty());
  Model* model = MakeModel(5);
  EXPECT_TRUE(view->TryAutoBind());
  EXPECT_EQ(view->Target(), model);
  EXPECT_EQ(synced, (std::vector<int>{5}));
}

TEST_F(ViewTest, AutoBindWithoutModelNamesTheViewAndTheModelType) {
  ModelView* view = MakeView("Standing");
  try {
    view->AutoBind();
    FAIL() << "no failure";
  } catch (const engine::NullReferenceError& e) {
    // The text is built from the object's name, the view's type and the model's type.
    EXPECT_STREQ(e.what(), "Standing (ModelView) did not find a Model in scene");
  }
  MakeModel(1);
  EXPECT_NO_THROW(view->AutoBind());
}

}  // namespace
