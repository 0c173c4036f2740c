#include "game/track/Finish.h"

#include <gtest/gtest.h>

#include "game/levels/LevelSystem.h"
#include "game/race/RaceFixture.h"

namespace racetest {
namespace {

using Seen = std::vector<std::string>;

// The finish line's logic, fed with the contacts physics would report.
class FinishTest : public RaceTest {
 protected:
  FinishTest() {
    // Out of every racer's way: contacts come only from the test.
    engine::GameObject* line = eng.CreateObject("Finish");
    line->transform().SetPosition({0, 0, 100});
    line->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    finish = line->AddComponent<Finish>();
    human = Racer("Human", {0, 0, 0}, Driver::Human);
    a = Racer("A", {3, 0, 0}, Driver::AI);
    b = Racer("B", {6, 0, 0}, Driver::AI);
  }
  void Cross(Player* p) { finish->OnTriggerBegin(ColliderOf(p)); }
  Seen Order() const {
    Seen out;
    for (auto& p : finish->Players()) out.push_back(NameOf(p));
    return out;
  }
  Finish* finish = nullptr;
  Player *human = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(FinishTest, FirstPlaceWinsThenAnnouncesPlaceZero) {
  Cross(human);
  EXPECT_EQ(seen, (Seen{"LevelWon", "PlayerReachedFinish:Human@0"}));
  Cross(a);
  Cross(b);
  EXPECT_EQ(seen.size(), 2u) << "AI racers after the human are only recorded";
  EXPECT_EQ(Order(), (Seen{"Human", "A", "B"}));
}

TEST_F(FinishTest, ThirdPlaceLosesThenAnnouncesPlaceTwo) {
  Cross(a);
  Cross(b);
  EXPECT_TRUE(seen.empty());
  Cross(human);
  EXPECT_EQ(seen, (Seen{"LevelWon", "LevelFailed", "PlayerReachedFinish:Human@2"}));
}

TEST_F(FinishTest, ARacerCountsOnceWhateverTouchesTheLineAgain) {
  // A second collider on the AI racer's body.
  engine::GameObject* cabin = eng.CreateObject("Cabin", &a->transform());
  auto* cabinBox = cabin->AddComponent<engine::BoxCollider>();
  ASSERT_EQ(cabinBox->attachedRigidbody(), a->GetComponent<engine::Rigidbody>());
  Cross(a);
  finish->OnTriggerBegin(*cabinBox);
  Cross(a);
  Cross(human);
  Cross(human);
  EXPECT_EQ(seen, (Seen{"LevelWon", "LevelFailed", "PlayerReachedFinish:Human@1"}));
  EXPECT_EQ(Order(), (Seen{"A", "Human"}));
}

TEST_F(FinishTest, CollidersOfNoRacerAreIgnored) {
  engine::Rigidbody* crate = Crate("Crate", {0, 0, 9});
  finish->OnTriggerBegin(*crate->GetComponent<engine::Collider>());
  engine::GameObject* post = eng.CreateObject("Post");
  finish->OnTriggerBegin(*post->AddComponent<engine::BoxCollider>());
  EXPECT_TRUE(finish->Players().empty());
  Cross(human);
  EXPECT_EQ(seen, (Seen{"LevelWon", "PlayerReachedFinish:Human@0"}));
}

TEST_F(FinishTest, WithoutALevelSystemTheArrivalIsNeitherRecordedNorAnnounced) {
  engine::Destroy(&eng.FindObjectOfType<LevelSystem>()->gameObject());
  Steps(1);
  ASSERT_EQ(eng.FindObjectOfType<LevelSystem>(), nullptr);
  EXPECT_THROW(Cross(human), engine::NullReferenceError);
  EXPECT_TRUE(finish->Players().empty());
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace racetest
