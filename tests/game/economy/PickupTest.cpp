// Coins on the track and the counter they fly to, in a small race world.
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/economy/CurrencyPickup.h"
#include "game/economy/CurrencyView.h"
#include "game/economy/PickUpOnTrigger.h"
#include "game/economy/SpawnFXOnPickup.h"
#include "game/economy/WalletSystem.h"
#include "game/economy/WalletView.h"
#include "game/race/RaceFixture.h"

namespace racetest {
namespace {

// A world with one currency and a wallet system whose wallets are not set up yet: each test calls
// InitializeWallets itself, with or without starting balances. The members declared below are
// constructed before the constructor's body uses them.
class PickupTest : public RaceTest {
 protected:
  PickupTest() {
    wallets = eng.CreateObject("Wallets")->AddComponent<WalletSystem>();
    wallets->currencies = {coins};
    sparkle->path = "test sparkle";
    sparkle->Root("Sparkle");
  }

  // Builds a coin as a trigger box 2 wide, 2 high and 1 deep, with the pickup, the trigger that
  // fires it and the effect. Tests either drive a racer through it or call PickUp directly.
  CurrencyPickup* Coin(glm::vec3 at, float fxLifetime = 1.0f) {
    engine::GameObject* o = eng.CreateObject("Coin");
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 1});
    box->SetTrigger(true);
    auto* pickup = o->AddComponent<CurrencyPickup>();
    pickup->currency = coins;
    o->AddComponent<PickUpOnTrigger>();
    auto* fx = o->AddComponent<SpawnFXOnPickup>();
    fx->fxTemplate = sparkle;
    fx->lifetime = fxLifetime;
    return pickup;
  }
  // Puts the racer at the start of a lane and sends it down the track at 10 units a second. The
  // default second covers about 10 units, well past a coin at z = 5.
  void Drive(Player* racer, float x, float seconds = 1.0f) {
    auto* body = racer->GetComponent<engine::Rigidbody>();
    body->MovePosition({x, 0, 0});
    body->SetVelocity({0, 0, 10});
    eng.RunFor(seconds);
  }
  // Dereferences the wallets and looks one up by currency, so call it after InitializeWallets.
  int Balance() const { return (*wallets->Wallets())[coins].Balance(); }

  std::shared_ptr<const Currency> coins = std::make_shared<Currency>("Coins", 4);
  std::shared_ptr<engine::ObjectTemplate> sparkle = std::make_shared<engine::ObjectTemplate>();
  WalletSystem* wallets = nullptr;
};

TEST_F(PickupTest, OnlyTheHumanRacerCollectsAndTheCoinGoesOnce) {
  // One starting balance for the one currency, so the coin wallet opens at 10.
  wallets->InitializeWallets(std::vector<std::int32_t>{10});
  Player* ai = Racer("AI", {-4, 0, 0}, Driver::AI);
  Player* human = Racer("Human", {4, 0, 0}, Driver::Human);
  // A Ref turns false once its object is destroyed, so it can be tested after the pickup, where a
  // raw pointer would dangle. The coins span x -5 to -3 and 3 to 5, so neither racer touches the
  // other's.
  engine::Ref<CurrencyPickup> left(Coin({-4, 0, 5}));
  engine::Ref<CurrencyPickup> right(Coin({4, 0, 5}));
  int picked = 0;
  right->OnPickedUp.Add([&] { ++picked; });
  eng.RunFrames(1);
  Drive(ai, -4);
  EXPECT_TRUE(left) << "an AI racer passes through";
  EXPECT_EQ(Balance(), 10);
  Drive(human, 4);
  EXPECT_FALSE(right);
  EXPECT_EQ(Balance(), 11);
  EXPECT_EQ(picked, 1);
  // Picked up twice in one frame (two colliders, two racers): still one coin.
  CurrencyPickup* again = Coin({0, 0, 40});
  again->PickUp();
  // No frame runs between the two calls, so the second reaches a coin that is already collected
  // and must add nothing: 11 becomes 12, not 13.
  again->PickUp();
  EXPECT_EQ(Balance(), 12);
}

TEST_F(PickupTest, TheEffectStaysForItsLifetimeOrForGood) {
  wallets->InitializeWallets(std::nullopt);
  // The order matters: a lifetime of 0 leaves its sparkle in the world for good, and the search by
  // name would find it in a later round.
  for (float lifetime : {2.0f, 0.0f}) {
    SCOPED_TRACE(lifetime);
    Coin({0, 0, 0}, lifetime)->PickUp();
    eng.RunFor(1.9f);
    EXPECT_NE(eng.FindObjectByName("Sparkle"), nullptr);
    // That makes 2.1 seconds in total, just past the two-second lifetime.
    eng.RunFor(0.2f);
    EXPECT_EQ(eng.FindObjectByName("Sparkle") != nullptr, lifetime <= 0);
  }
}

TEST_F(PickupTest, ACoinOfACurrencyWithoutAWalletStays) {
  wallets->InitializeWallets(std::nullopt);
  CurrencyPickup* stray = Coin({0, 0, 0});
  // This currency is not in the wallet system's list, so the lookup throws before the coin is used
  // up.
  stray->currency = std::make_shared<Currency>("Stars", 1);
  EXPECT_THROW(stray->PickUp(), engine::KeyNotFoundError);
  // Gives a removal that waits for the end of the frame the chance to show before the coin is
  // checked.
  eng.RunFrames(1);
  EXPECT_TRUE(engine::IsAlive(stray));
}

// The counter: a canvas with the wallet view, its label and the icon
// template; a camera looking down the track.
class CounterTest : public PickupTest {
 protected:
  CounterTest() {
    engine::Input::SetScreenSize(540, 960);
    engine::GameObject* cam = eng.CreateObject("Camera");
    cam->transform().SetPosition({0, 3, -8});
    cam->AddComponent<engine::Camera>();
    canvas = eng.CreateObject("HUD");
    canvas->AddComponent<engine::Canvas>();
    flying->path = "test flying coin";
    // The view's image is a reference to "icon", the id given at the end of this chain, so the
    // template points at itself.
    flying->Root("Flying Coin")
        .With("UiRect", {{"sizeDelta", {60, 60}}})
        .With("UiImage")
        .With("CurrencyView", {{"image", {{"ref", "icon"}}}})
        .Id("icon");
  }
  // Each call makes a new counter and points label at its text, so an earlier counter's label is
  // no longer reachable through it.
  WalletView* Counter(bool useKeshSprite = true) {
    engine::GameObject* o = eng.CreateObject("Coins", &canvas->transform());
    auto* rect = o->AddComponent<engine::UiRect>();
    rect->anchoredPosition = {400, -800};
    label = o->AddComponent<engine::UiLabel>();
    // Holds back the view's start-up until the batch goes out of scope at the return, when its
    // fields are filled in. Without it the view would start inside AddComponent, with no currency,
    // and throw.
    engine::Engine::CreationBatch batch(eng);
    auto* view = o->AddComponent<WalletView>();
    view->text = label;
    view->collectTarget = rect;
    view->collectView = flying;
    view->currency = coins;
    view->useKeshSprite = useKeshSprite;
    return view;
  }
  // Counts the views spawned from the flying template, to compare with the number of flights the
  // counter reports.
  int FlyingIcons() const { return static_cast<int>(eng.FindObjectsOfType<CurrencyView>().size()); }

  engine::GameObject* canvas = nullptr;
  engine::UiLabel* label = nullptr;
  std::shared_ptr<engine::ObjectTemplate> flying = std::make_shared<engine::ObjectTemplate>();
};

TEST_F(CounterTest, ACounterBindsWhenTheWalletsArriveOrAtOnce) {
  WalletView* before = Counter();
  EXPECT_EQ(label->Text(), "");
  wallets->InitializeWallets(std::nullopt);
  // The text changes inside InitializeWallets, with no frame run in between. The 4 is the number
  // the currency was made with.
  EXPECT_EQ(label->Text(), "<sprite=4> 0");
  // The wallets exist by now, so this second counter has its text as soon as it is created.
  Counter(false);
  EXPECT_EQ(label->Text(), "0");
  // Binding to a wallet shows the balance but sends no icon flying.
  EXPECT_EQ(before->FlightsInAir(), 0);
  EXPECT_EQ(WalletView::AmountText(Currency("Gems", 2), true, 15), "<sprite=2> 15");
  EXPECT_EQ(WalletView::AmountText(Currency("Gems", 2), true, 1234567), "<sprite=2> 1234567");
}

TEST_F(CounterTest, EveryCoinFliesOnItsOwnAndTheCountStepsAtOnce) {
  wallets->InitializeWallets(std::nullopt);
  WalletView* view = Counter();
  for (int i = 0; i < 3; ++i) {
    Coin({0, 0, 5.0f + i})->PickUp();
    // The count is checked before a frame runs, so it does not wait for the icon to land.
    EXPECT_EQ(label->Text(), "<sprite=4> " + std::to_string(i + 1));
    eng.RunFrames(2);
  }
  // Two frames between pickups are far shorter than a flight, so all three icons are still under
  // way together.
  EXPECT_EQ(view->FlightsInAir(), 3);
  EXPECT_EQ(FlyingIcons(), 3);
  eng.RunFor(1.0f);
  EXPECT_EQ(view->FlightsInAir(), 0) << "about one second of game time each";
  EXPECT_EQ(FlyingIcons(), 0);
}

// The counter lives in the main scene and is made before the level brings
// its camera: a coin picked up later still flies, from where the level's
// camera sees it.
TEST_F(CounterTest, ACounterMadeBeforeTheLevelsCameraFindsItForTheFlight) {
  engine::Destroy(eng.FindObjectByName("Camera"));
  eng.Frame();
  wallets->InitializeWallets(std::nullopt);
  WalletView* view = Counter();
  Coin({0, 0, 5})->PickUp();
  EXPECT_EQ(view->FlightsInAir(), 0) << "no camera yet: nothing to fly from";
  engine::GameObject* cam = eng.CreateObject("Level Camera");
  cam->transform().SetPosition({0, 3, -8});
  cam->AddComponent<engine::Camera>();
  Coin({0, 0, 6})->PickUp();
  EXPECT_EQ(view->FlightsInAir(), 1);
  EXPECT_EQ(label->Text(), "<sprite=4> 2");
}

TEST_F(CounterTest, ACounterWithoutACurrencyFailsAtCreation) {
  engine::GameObject* o = eng.CreateObject("Nameless", &canvas->transform());
  try {
    // No creation batch here, so the view starts inside this call and the error comes straight out
    // of it, naming the object.
    o->AddComponent<WalletView>();
    FAIL() << "no failure";
  } catch (const engine::NullReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find("Currency was not specified in Nameless"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace racetest
