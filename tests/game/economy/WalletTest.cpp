// Wallets, the wallet system and its persistence in the save record.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/economy/PersistWalletSystem.h"
#include "game/economy/WalletSystem.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"

namespace {

using Balances = std::vector<std::int32_t>;

// Both handlers write to one list, which makes their order visible. The balance is already 42 when
// the second one reads it, and a null source is passed on to the first as it is.
TEST(WalletTest, EarnAddsOneAndTellsTheFlightBeforeTheCount) {
  Wallet wallet(41);
  std::vector<std::string> order;
  wallet.OnEarned.Add([&](engine::Component* source) { order.push_back(source ? "earned" : "earned:none"); });
  wallet.OnBalanceChanged.Add([&] { order.push_back("changed " + std::to_string(wallet.Balance())); });
  wallet.Earn(nullptr);
  EXPECT_EQ(wallet.Balance(), 42);
  EXPECT_EQ(order, (std::vector<std::string>{"earned:none", "changed 42"}));

  // At the largest 32-bit value one more coin changes nothing; a plain increment would overflow.
  Wallet full(std::numeric_limits<std::int32_t>::max());
  full.Earn(nullptr);
  EXPECT_EQ(full.Balance(), std::numeric_limits<std::int32_t>::max()) << "saturates instead of wrapping";
}

TEST(WalletTest, SpendingOnlyWhatIsThere) {
  struct Case {
    std::int32_t balance, amount;
    bool spent;
    std::int32_t after;
  };
  // Spending the whole balance is allowed, one more is refused and leaves it untouched. Spending 0
  // succeeds and still counts as a change, and a negative amount passes as affordable and raises
  // the balance: 5 - (-3) = 8.
  for (const Case& c : {Case{5, 5, true, 0}, Case{5, 6, false, 5}, Case{0, 0, true, 0}, Case{5, -3, true, 8}}) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.amount));
    Wallet wallet(c.balance);
    int changes = 0;
    wallet.OnBalanceChanged.Add([&] { ++changes; });
    EXPECT_EQ(wallet.CanAfford(c.amount), c.spent);
    EXPECT_EQ(wallet.TrySpend(c.amount), c.spent);
    EXPECT_EQ(wallet.Balance(), c.after);
    // A refused spend must stay silent, so listeners hear only of spends that went through.
    EXPECT_EQ(changes, c.spent ? 1 : 0);
  }
}

// A wallet system on an object of its own, with two currencies.
struct WalletSystemTest : ::testing::Test {
  WalletSystemTest() {
    system = eng.CreateObject("Wallets")->AddComponent<WalletSystem>();
    system->currencies = {coins, gems};
    // Subscribed before any test initialises the system, so the counter also catches the first
    // notification.
    system->OnInitialized.Add([this] { ++initialized; });
  }
  engine::Engine eng;
  std::shared_ptr<const Currency> coins = std::make_shared<Currency>("Coins", 0);
  std::shared_ptr<const Currency> gems = std::make_shared<Currency>("Gems", 1);
  WalletSystem* system = nullptr;
  int initialized = 0;
};

TEST_F(WalletSystemTest, SavedBalancesFillTheWalletsInCurrencyOrder) {
  struct Case {
    const char* name;
    std::optional<Balances> data;
    Balances wallets;
  };
  // Saved values are matched to currencies by position. Missing ones become 0, surplus ones get no
  // wallet, and a negative balance is taken over unchanged.
  for (const Case& c : {Case{"first run", std::nullopt, {0, 0}}, Case{"empty", Balances{}, {0, 0}},
                        Case{"shorter", Balances{7}, {7, 0}}, Case{"longer", Balances{7, 3, 9}, {7, 3}},
                        Case{"negative", Balances{-4, 2}, {-4, 2}}}) {
    SCOPED_TRACE(c.name);
    // A system can be initialised only once, so each case needs one of its own.
    WalletSystem& s = *eng.CreateObject("Wallets")->AddComponent<WalletSystem>();
    s.currencies = {coins, gems};
    EXPECT_FALSE(s.IsInitialized());
    EXPECT_EQ(s.Wallets(), nullptr);
    s.InitializeWallets(c.data);
    // Stops the test here on failure, because the lines below dereference the wallets, which are
    // null before initialisation.
    ASSERT_TRUE(s.IsInitialized());
    EXPECT_EQ(s.Wallets()->size(), 2u);
    // Wallets can be looked up by the shared pointer or by the currency itself; one of each is
    // used.
    EXPECT_EQ((Balances{(*s.Wallets())[coins].Balance(), (*s.Wallets())[*gems].Balance()}), c.wallets);
    EXPECT_EQ(s.GetData(), c.wallets);
  }
}

TEST_F(WalletSystemTest, InitialisingTwiceOrWithACurrencyTwiceFails) {
  system->InitializeWallets(Balances{1, 2});
  EXPECT_EQ(initialized, 1);
  try {
    system->InitializeWallets(Balances{5, 5});
    FAIL() << "initialised twice";
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Wallets were already initialized");
  }
  // The refused second call leaves no trace: the balances are still 1 and 2, not 5 and 5, and no
  // second notification went out.
  EXPECT_EQ(system->GetData(), (Balances{1, 2}));
  EXPECT_EQ(initialized, 1);

  WalletSystem& twice = *eng.CreateObject("Twice")->AddComponent<WalletSystem>();
  // Coins appears twice, which would give one currency two wallets. The call throws and the system
  // still counts as uninitialised.
  twice.currencies = {coins, gems, coins};
  EXPECT_THROW(twice.InitializeWallets(std::nullopt), engine::ArgumentError);
  EXPECT_FALSE(twice.IsInitialized());

  // The lookup does not create a wallet for an unknown currency; it throws, and the message names
  // the currency.
  const Currency stranger("Stars", 3);
  try {
    (*system->Wallets())[stranger];
    FAIL() << "a wallet for a currency not in the list";
  } catch (const engine::KeyNotFoundError& e) {
    EXPECT_NE(std::string(e.what()).find("Stars"), std::string::npos);
  }
}

// The main scene's part of the economy, with the real save game and bus.
// Held to the development build's JSON file, whatever this build is, so the
// record can be read as text.
struct PersistTest : WalletSystemTest {
  // The build flag is static and would outlive the test, hence the reset in the destructor.
  PersistTest() { engine::Application::SetDevelopmentBuild(true); }
  ~PersistTest() override { engine::Application::ResetDevelopmentBuild(); }
  // Runs the game's start with a given save. The file has to exist before the scene is loaded,
  // since the save game component is created there; an empty string means no file at all, as on a
  // first run.
  void Start(const std::string& savedJson) {
    if (!savedJson.empty()) Persistent::JsonToJsonFile(savedJson, SaveGameSystem::JsonFilePath());
    eng.SetFixedFrameTime(0.02f);
    eng.RegisterScene("Main", [this](engine::Scene) {
      eng.CreateObject("Event Bus")->AddComponent<EventBus>();
      eng.CreateObject("Save Game")->AddComponent<SaveGameSystem>();
      engine::GameObject* o = eng.CreateObject("Wallets");
      // The wallet system and its currencies come before the persistence component, which fails if
      // it finds no wallet system on its object.
      main = o->AddComponent<WalletSystem>();
      main->currencies = {coins, gems};
      o->AddComponent<PersistWalletSystem>();
    });
    eng.LoadScene("Main");
    eng.Frame();
    ASSERT_TRUE(main->IsInitialized());
  }
  Wallet& Coins() { return (*main->Wallets())[coins]; }
  // A file that does not exist reads as an empty string, so "nothing saved yet" can be compared
  // like any other content.
  static std::string Saved() { return engine::FileAccess::ReadAll(SaveGameSystem::JsonFilePath()).value_or(""); }
  // A lost race sends two messages, LevelWon first and LevelFailed after it, so listeners for a
  // level's end run twice.
  static void End(bool won) {
    if (won) {
      EventBus::Send(std::make_shared<LevelWon>("Track01", 2, 2, 0));
      return;
    }
    EventBus::Send(std::make_shared<LevelWon>("Track01", 2, 2, 0));
    EventBus::Send(std::make_shared<LevelFailed>("Track01", 2, 2, 0));
  }

  engine::TemporaryDataDirectory dir;
  WalletSystem* main = nullptr;
};

TEST_F(PersistTest, FirstRunStartsAtZeroAndALevelEndWritesEveryBalance) {
  Start("");
  EXPECT_EQ(main->GetData(), (Balances{0, 0}));
  EXPECT_EQ(Saved(), "");
  Coins().Earn(nullptr);
  EXPECT_EQ(Saved(), "") << "coins of a race in progress wait for its end";
  End(true);
  // The message carried stage 2 but currentStage is still 0: in this scene the end of a level
  // writes the balances and leaves the stage alone.
  EXPECT_EQ(Saved(), R"({"currentStage":0,"walletData":[1,0]})");
}

TEST_F(PersistTest, BalancesPastTheCurrencyListAreKept) {
  // Only two of the three saved balances have a currency. The 9 has no wallet, so it must be
  // carried over from the old record when the list is written, or it would be lost.
  Start(R"({"currentStage":2,"walletData":[7,3,9]})");
  EXPECT_EQ(main->GetData(), (Balances{7, 3}));
  Coins().Earn(nullptr);
  End(false);  // a lost race saves once per level-ended message
  EXPECT_EQ(Saved(), R"({"currentStage":2,"walletData":[8,3,9]})");
}

TEST_F(PersistTest, ACoinAfterTheLevelEndedIsSavedAtOnce) {
  Start(R"({"currentStage":1,"walletData":[4]})");
  End(true);
  // The record had one balance; the write adds a 0 for gems.
  EXPECT_EQ(Saved(), R"({"currentStage":1,"walletData":[4,0]})");
  // No further level end follows, so this coin would be lost if it waited for one.
  Coins().Earn(nullptr);
  EXPECT_EQ(Saved(), R"({"currentStage":1,"walletData":[5,0]})");
}

TEST_F(PersistTest, WithoutAWalletSystemBesideItPersistenceFails) {
  engine::GameObject* o = eng.CreateObject("Lonely");
  // The missing neighbour is noticed as soon as the component is added, not at the first save.
  EXPECT_THROW(o->AddComponent<PersistWalletSystem>(), engine::NullReferenceError);
}

}  // namespace
