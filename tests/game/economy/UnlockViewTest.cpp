// The unlock screen: the program's segments, the fill and its percentage,
// and leading on to the advert; the simpler progress widget.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/ui/UiButton.h"
#include "game/economy/Look.h"
#include "game/economy/ProgressView.h"
#include "game/economy/UnlockView.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/services/AdMediationManager.h"
#include "game/services/EventManager.h"
#include "sdk/ads/AdService.h"

namespace {

using Sprite = std::shared_ptr<const engine::Sprite>;

// Triggers stay pending on a controller without transitions: the test reads them.
std::shared_ptr<const engine::AnimatorController> Triggers() {
  engine::ReadContext context;
  context.file = "test unlock animator";
  return engine::AnimatorController::FromJson(
      engine::Json::parse(R"({"parameters": [{"name": "changed", "type": "Trigger"}, {"name": "unlocked", "type": "Trigger"}],
                              "defaultState": "Idle", "states": [{"name": "Idle"}]})"),
      context);
}

// Fixture with the components the screen talks to: the bus that carries LevelWon, the event
// manager that carries the advert request, and the mediation manager. Each test gets a fresh
// engine, but the advert services keep static state, so they are reset both before and after.
class UnlockViewTest : public ::testing::Test {
 protected:
  UnlockViewTest() {
    sdk::ads::AdService::ResetForTests();
    AdMediationManager::ResetForTests();
    eng.SetFixedFrameTime(0.02f);
    eng.CreateObject("Event Bus")->AddComponent<EventBus>();
    eng.CreateObject("Event Manager")->AddComponent<EventManager>();
    eng.CreateObject("Ad Mediation Manager")->AddComponent<AdMediationManager>();
    // Counts requests for an advert by listening for the event that announces one, so a test can
    // tell "not yet", "once" and "twice" apart.
    EventManager::StartListening("Interstitial Loading", EventListener<>({this}, [this] { ++adverts; }));
  }
  ~UnlockViewTest() override {
    sdk::ads::AdService::ResetForTests();
    AdMediationManager::ResetForTests();
  }

  // Builds a complete screen by hand and wires its parts to the view. The fixture keeps the
  // animator, fill and label of the latest screen only, so a test that calls this twice reads the
  // second one.
  UnlockView* View(std::vector<Sprite> unlocks, float duration = 1.0f) {
    engine::GameObject* o = eng.CreateObject("Unlock Screen");
    engine::GameObject* button = eng.CreateObject("Continue", &o->transform());
    button->AddComponent<engine::UiRect>();
    engine::UiButton* continueButton = button->AddComponent<engine::UiButton>();
    engine::UiImage* fill = eng.CreateObject("Fill", &o->transform())->AddComponent<engine::UiImage>();
    engine::UiLabel* text = eng.CreateObject("Text", &o->transform())->AddComponent<engine::UiLabel>();
    animator = o->AddComponent<engine::Animator>();
    animator->controller = Triggers();
    // The batch stays open until the return, so it spans both the adding of the view and the
    // assignment of every field it uses.
    engine::Engine::CreationBatch batch(eng);
    auto* view = o->AddComponent<UnlockView>();
    view->unlocks = std::move(unlocks);
    view->fillImage = fill;
    view->progressText = text;
    view->continueButton = continueButton;
    view->animator = animator;
    view->animDuration = duration;
    fillImage = fill;
    label = text;
    return view;
  }
  static void Won(int stage) { EventBus::Send(std::make_shared<LevelWon>("Track01", stage, 0, 0)); }
  Sprite Item() { return std::make_shared<engine::Sprite>(); }

  engine::TemporaryDataDirectory dir;
  engine::Engine eng;
  engine::Animator* animator = nullptr;
  engine::UiImage* fillImage = nullptr;
  engine::UiLabel* label = nullptr;
  int adverts = 0;
};

// Each null entry is a stage that only adds progress towards the next item. Here a closes a
// segment of three stages (0 to 2) and b one of two (3 and 4), so stage 3 starts b at 0 and ends
// it at 1/2.
TEST_F(UnlockViewTest, TheProgramsWorkedExample) {
  const Sprite a = Item(), b = Item();
  struct Row {
    int stage;
    Sprite item;
    float prev, current;
  };
  // The rows run in order on one view. The stage past the end keeps the result of stage 4, and the
  // last row goes back to stage 1, which shows that progress follows from the stage in the message
  // and not from what was computed before.
  const Row rows[] = {{0, a, 0, 1 / 3.0f},   {1, a, 1 / 3.0f, 2 / 3.0f}, {2, a, 2 / 3.0f, 1},
                      {3, b, 0, 0.5f},       {4, b, 0.5f, 1},            {5, b, 0.5f, 1} /* past the end: unchanged */,
                      {1, a, 1 / 3.0f, 2 / 3.0f} /* the same stage again, as a lost race */};
  UnlockView* view = View({nullptr, nullptr, a, nullptr, b});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    Won(r.stage);
    EXPECT_EQ(view->CurrentSprite(), r.item);
    EXPECT_FLOAT_EQ(view->PrevProgress(), r.prev);
    EXPECT_FLOAT_EQ(view->CurrentProgress(), r.current);
    // The view has to hear LevelWon while its object is inactive; showing it is a separate call.
    EXPECT_FALSE(view->gameObject().ActiveSelf()) << "computed while hidden";
  }
}

TEST_F(UnlockViewTest, NothingToShowLeadsStraightOn) {
  const Sprite a = Item();
  struct Case {
    const char* name;
    std::vector<Sprite> unlocks;
    int stage;
  };
  // In the last case the item at index 0 is already behind stage 1 and only nulls follow, so there
  // is no item to progress towards.
  for (const Case& c : {Case{"no program", {}, 0}, Case{"past the end", {a, nullptr}, 2},
                        Case{"only empty entries left", {a, nullptr, nullptr}, 1}}) {
    SCOPED_TRACE(c.name);
    adverts = 0;
    UnlockView* view = View(c.unlocks);
    Won(c.stage);
    EXPECT_EQ(view->CurrentSprite(), nullptr);
    // With no item the call skips the screen and asks for the advert itself, without waiting for
    // the button.
    view->ShowIfHasProgress();
    EXPECT_FALSE(view->gameObject().ActiveSelf());
    EXPECT_EQ(adverts, 1) << "the advert is asked for at once";
    view->ShowIfHasProgress();
    EXPECT_EQ(adverts, 1) << "and only once";
  }
}

TEST_F(UnlockViewTest, AnItemsOwnStageFillsToTheEndAndUnlocks) {
  // The item sits at index 1, so its segment has two stages and winning stage 1 moves the fill
  // from 1/2 to 1.
  UnlockView* view = View({nullptr, Item()});
  Won(1);
  view->ShowIfHasProgress();
  EXPECT_TRUE(view->gameObject().ActiveSelf());
  EXPECT_TRUE(animator->GetBool("changed"));
  EXPECT_FALSE(animator->GetBool("unlocked"));
  eng.RunFor(0.5f);
  // Halfway through the one-second animation the fill is 0.5 + 0.5 * 0.5 = 0.75. A frame of 0.02 s
  // moves it by 0.01, so the tolerance allows about three frames.
  EXPECT_NEAR(fillImage->FillAmount(), 0.75f, 0.03f);
  EXPECT_FALSE(animator->GetBool("unlocked"));
  eng.RunFor(0.6f);
  EXPECT_FLOAT_EQ(fillImage->FillAmount(), 1.0f);
  EXPECT_EQ(label->Text(), "100 %");
  EXPECT_TRUE(animator->GetBool("unlocked"));
  EXPECT_EQ(adverts, 0);
  // When there was something to show, the advert waits for this click.
  view->continueButton->Click();
  EXPECT_EQ(adverts, 1);
}

TEST_F(UnlockViewTest, TheScreenNamesTheItemOnItsWayByItsLook) {
  const Sprite paint = Item(), stripes = Item(), nameless = Item();
  auto look = [](std::string name, Sprite item) {
    auto l = std::make_shared<Look>();
    l->name = std::move(name);
    l->item = std::move(item);
    return std::shared_ptr<const Look>(l);
  };
  UnlockView* view = View({nullptr, paint, stripes, nameless});
  view->looks = {look("Racing Stripes", stripes), look("Sunset Paint", paint)};
  auto* name = eng.CreateObject("Item Name", &view->transform())->AddComponent<engine::UiLabel>();
  view->itemName = name;
  const std::pair<int, const char*> cases[] = {{0, "SUNSET PAINT"}, {2, "RACING STRIPES"}, {3, ""}};
  for (const auto& [stage, text] : cases) {
    Won(stage);
    view->ShowIfHasProgress();
    EXPECT_EQ(name->Text(), text) << "stage " << stage;
  }
}

TEST_F(UnlockViewTest, PercentagesRoundHalvesToEven) {
  // The halves are the telling cases: 12.5 goes down to 12, 13.5 up to 14 and 0.5 down to 0.
  // Rounding halves up would give 13 and 1 instead.
  const std::pair<float, const char*> cases[] = {{0.0f, "0 %"}, {0.5f, "50 %"}, {0.125f, "12 %"}, {0.135f, "14 %"},
                                                 {2 / 3.0f, "67 %"}, {1.0f, "100 %"}, {0.005f, "0 %"}};
  for (const auto& [x, text] : cases) EXPECT_EQ(UnlockView::PercentText(x), text) << x;
}

TEST_F(UnlockViewTest, AProgressWidgetSetToOneShowsItAndUnlocksOnItsFirstFrame) {
  engine::GameObject* o = eng.CreateObject("Progress");
  engine::GameObject* ok = eng.CreateObject("OK", &o->transform());
  // The button starts hidden, so finding it active at the end proves that the widget showed it.
  ok->SetActive(false);
  auto* fill = eng.CreateObject("Fill", &o->transform())->AddComponent<engine::UiImage>();
  auto* text = eng.CreateObject("Text", &o->transform())->AddComponent<engine::UiLabel>();
  auto* anim = o->AddComponent<engine::Animator>();
  anim->controller = Triggers();
  auto* view = o->AddComponent<ProgressView>();
  view->progressFill = fill;
  view->progressText = text;
  view->animator = anim;
  view->okButton = ok;
  view->progressAmount = 1;
  eng.Frame();
  EXPECT_EQ(text->Text(), "100 %");
  EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
  EXPECT_TRUE(anim->GetBool("changed"));
  EXPECT_TRUE(anim->GetBool("unlocked"));
  EXPECT_TRUE(ok->ActiveSelf());
}

}  // namespace
