// The garage: which looks the save has, the choice kept with the settings
// and worn by the player's racer, through gate swaps and the next start.
#include "game/pause/Garage.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "game/economy/UnlockView.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/ColorScheme.h"
#include "game/race/RaceFixture.h"
#include "game/settings/Settings.h"

namespace racetest {
namespace {

std::shared_ptr<const Look> LookOf(const std::string& id) { return engine::Assets::Load<Look>("looks/" + id + ".json"); }
std::shared_ptr<const engine::Sprite> ItemOf(const std::string& id) {
  return engine::Assets::Load<engine::Sprite>("sprites/unlocks/" + id + ".json");
}

// The shipped items and looks on a short program: Sunset Paint is won at
// stage 1, Racing Stripes at 3, Turbo Flame at 5.
class GarageTest : public RaceTest {
 protected:
  GarageTest() {
    Settings::Forget();
    auto* unlocks = eng.CreateObject("Unlock Screen")->AddComponent<UnlockView>();
    unlocks->unlocks = {nullptr, ItemOf("SunsetPaint"), nullptr, ItemOf("RacingStripes"), nullptr, ItemOf("TurboFlame")};
    view = unlocks;
  }
  ~GarageTest() override { Settings::Forget(); }

  Garage* Open(int stage) {
    SaveGameSystem::Data().currentStage = stage;
    engine::GameObject* o = eng.CreateObject("Garage Window");
    engine::GameObject* grid = eng.CreateObject("Slots", &o->transform());
    grid->AddComponent<engine::UiRect>();
    auto* caption = eng.CreateObject("Caption", &o->transform())->AddComponent<engine::UiLabel>();
    engine::Engine::CreationBatch batch(eng);
    auto* garage = o->AddComponent<Garage>();
    garage->unlockView = view;
    garage->looks = {LookOf("TurboFlame"), LookOf("SunsetPaint"), LookOf("RacingStripes")};
    garage->ownColors = engine::Assets::Load<ColorScheme>("colors/red.json");
    garage->window = o;
    garage->slots = grid;
    garage->caption = caption;
    return garage;
  }
  static engine::Color Worn(Player* racer) {
    return racer->CurrentVehicle()->GetComponent<engine::Renderer>()->MaterialAt(0)->GetColor("_Color1");
  }
  static engine::Color Red() { return engine::Assets::Load<ColorScheme>("colors/red.json")->color1; }
  static engine::Color ColorOf(const std::string& id) { return LookOf(id)->colors->color1; }

  engine::Ref<UnlockView> view;
};

TEST_F(GarageTest, ItemsBeforeTheStageAreLooksToChooseTheRestAreLocked) {
  struct Case {
    int stage;
    std::vector<std::string> unlocked;
  } cases[] = {{0, {}}, {1, {}}, {2, {"SunsetPaint"}}, {4, {"SunsetPaint", "RacingStripes"}},
               {40, {"SunsetPaint", "RacingStripes", "TurboFlame"}}};
  for (const Case& c : cases) {
    Garage* garage = Open(c.stage);
    std::vector<std::string> ids;
    for (const auto& look : garage->Unlocked()) ids.push_back(look->id);
    EXPECT_EQ(ids, c.unlocked) << "stage " << c.stage;
    // Own colours first, then the items in the program's order, each slot
    // pressable only once its item is won.
    ASSERT_EQ(garage->SlotButtons().size(), 4u);
    EXPECT_TRUE(garage->SlotButtons()[0]->Interactable());
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_EQ(garage->SlotButtons()[i]->Interactable(), i <= c.unlocked.size()) << "stage " << c.stage << " slot " << i;
    eng.Destroy(&garage->gameObject());
    eng.RunFrames(1);
  }
}

TEST_F(GarageTest, AChosenLookIsWornAtOnceThroughAGateSwapAndAfterARestart) {
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  Garage* garage = Open(4);
  EXPECT_EQ(Worn(human), Red());
  garage->SlotButtons()[2]->Click();  // Racing Stripes
  EXPECT_EQ(garage->Worn(), LookOf("RacingStripes"));
  EXPECT_EQ(Worn(human), ColorOf("RacingStripes")) << "worn at once";
  EXPECT_NE(engine::FileAccess::ReadAll(Settings::FilePath())->find(R"("look":"RacingStripes")"), std::string::npos);

  human->Switch(VehicleTemplateOf("Flyer"), {0, 0, 0});
  eng.RunFor(0.3f);
  ASSERT_EQ(human->CurrentVehicle()->gameObject().Name(), "Flyer");
  EXPECT_EQ(Worn(human), ColorOf("RacingStripes")) << "the vehicle a gate swaps in wears it too";

  // The next start: the settings read again from the file, a fresh racer
  // and a fresh garage, as the next level brings them.
  eng.Destroy(&human->gameObject());
  eng.Destroy(&garage->gameObject());
  eng.RunFrames(1);
  Settings::Forget();
  Player* next = Racer("Human", {0, 0, 0}, Driver::Human);
  Open(4);
  EXPECT_EQ(Worn(next), ColorOf("RacingStripes"));

  // Back to its own colours.
  Garage* again = eng.FindObjectOfType<Garage>();
  again->SlotButtons()[0]->Click();
  EXPECT_EQ(Worn(next), Red());
  EXPECT_EQ(Settings::Current().look, "");
}

TEST_F(GarageTest, ALockedLookCannotBeChosen) {
  Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
  Garage* garage = Open(2);
  ASSERT_TRUE(garage->Choose("SunsetPaint"));
  EXPECT_FALSE(garage->Choose("TurboFlame"));
  garage->SlotButtons()[3]->Click();  // Turbo Flame's slot, locked: the click does nothing
  EXPECT_FALSE(garage->Choose("NoSuchLook"));
  EXPECT_EQ(Settings::Current().look, "SunsetPaint");
  EXPECT_EQ(Worn(human), ColorOf("SunsetPaint"));
}

TEST_F(GarageTest, ADamagedUnknownOrNotYetWonChoiceLeavesTheRacerInItsOwnColours) {
  struct Case {
    const char* file;
    int stage;
    const char* keptLook;  // what the settings still say
  } cases[] = {
      {R"({"look":"NoSuchLook"})", 40, "NoSuchLook"},
      {R"({"look":"../../etc/passwd"})", 40, "../../etc/passwd"},
      {R"({"look":"TurboFlame"})", 2, "TurboFlame"},  // a save behind the choice: kept for when it catches up
      {R"({"look":12})", 40, ""},                       // damaged: set aside, the defaults used
      {R"({"soundVolume":0.5})", 40, ""},               // from before the garage
  };
  for (const Case& c : cases) {
    engine::Log::Capture log;
    engine::FileAccess::WriteAtomically(Settings::FilePath(), c.file);
    Settings::Forget();
    Player* human = Racer("Human", {0, 0, 0}, Driver::Human);
    Garage* garage = Open(c.stage);
    EXPECT_EQ(garage->Worn(), nullptr) << c.file;
    EXPECT_EQ(Worn(human), Red()) << c.file;
    EXPECT_EQ(Settings::Current().look, c.keptLook) << c.file;
    eng.Destroy(&human->gameObject());
    eng.Destroy(&garage->gameObject());
    eng.RunFrames(1);
  }
}

}  // namespace
}  // namespace racetest
