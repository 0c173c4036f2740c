/*
 * Feeds hand-made contacts to the finish line's trigger handler and compares two results: the
 * arrival list the line keeps and the announcements gathered in `seen`. The fixture puts one human
 * and two AI racers on the road and the line far down it, so the order of `Cross` calls is the
 * order of arrival. An arrival goes through the level system, which is why one test removes that
 * system and expects nothing to be kept or said.
 */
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
    finish = Line();
    human = Racer("Human", {0, 0, 0}, Driver::Human);
    a = Racer("A", {3, 0, 0}, Driver::AI);
    b = Racer("B", {6, 0, 0}, Driver::AI);
  }
  // Out of every racer's way: contacts come only from the test.
  Finish* Line() {
    engine::GameObject* line = eng.CreateObject("Finish");
    line->transform().SetPosition({0, 0, 100});
    line->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    return line->AddComponent<Finish>();
  }
  void Cross(Player* p) { finish->OnTriggerBegin(ColliderOf(p)); }
  // Reads the names in the order the line holds them, so comparing with a list also catches a
  // wrong order.
  Seen Order() const {
    Seen out;
    for (auto& p : finish->Players()) out.push_back(NameOf(p));
    return out;
  }
  Finish* finish = nullptr;
  Player *human = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(FinishTest, TheHumansPlaceDecidesTheOutcomeAnnouncedAsItCrosses) {
  struct Case {
    const char* what;
    std::vector<Player*> crossings;
    // The number after @ is the place counted from zero: with A across first, the human gets 1. A
    // loss is expected as LevelWon followed by LevelFailed, both from the human's own crossing.
    Seen messages;
  } cases[] = {
      {"first wins", {human, a, b}, {"LevelWon", "PlayerReachedFinish:Human@0"}},
      {"second loses", {a, human, b}, {"LevelWon", "LevelFailed", "PlayerReachedFinish:Human@1"}},
      {"third loses", {a, b, human}, {"LevelWon", "LevelFailed", "PlayerReachedFinish:Human@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new line gives each case an empty arrival list; `Cross` goes through this pointer, so
    // earlier lines receive nothing more.
    finish = Line();
    seen.clear();
    Seen order;
    for (Player* p : c.crossings) {
      const std::size_t before = seen.size();
      Cross(p);
      order.push_back(NameOf(p));
      // Only the human's own crossing says anything; AI racers are recorded.
      if (p != human) EXPECT_EQ(seen.size(), before) << NameOf(p);
    }
    EXPECT_EQ(seen, c.messages);
    EXPECT_EQ(Order(), order);
  }
}

TEST_F(FinishTest, ARacerCountsOnceWhateverTouchesTheLineAgain) {
  // A second collider on the AI racer's body.
  engine::GameObject* cabin = eng.CreateObject("Cabin", &a->transform());
  auto* cabinBox = cabin->AddComponent<engine::BoxCollider>();
  // Without this the test would only show that a stranger's collider is ignored, not that a second
  // collider leads to the same racer.
  ASSERT_EQ(cabinBox->attachedRigidbody(), a->GetComponent<engine::Rigidbody>());
  Cross(a);
  finish->OnTriggerBegin(*cabinBox);
  Cross(a);
  Cross(human);
  Cross(human);
  // Three contacts of A fill one place, so the human is at 1 and not at 3.
  EXPECT_EQ(seen, (Seen{"LevelWon", "LevelFailed", "PlayerReachedFinish:Human@1"}));
  EXPECT_EQ(Order(), (Seen{"A", "Human"}));
}

TEST_F(FinishTest, CollidersOfNoRacerAreIgnored) {
  // Two kinds of stranger are tried: a collider whose body belongs to no racer, then one with no
  // body at all.
  engine::Rigidbody* crate = Crate("Crate", {0, 0, 9});
  finish->OnTriggerBegin(*crate->GetComponent<engine::Collider>());
  engine::GameObject* post = eng.CreateObject("Post");
  finish->OnTriggerBegin(*post->AddComponent<engine::BoxCollider>());
  EXPECT_TRUE(finish->Players().empty());
  // The human still gets place 0, so the ignored contacts used up no place.
  Cross(human);
  EXPECT_EQ(seen, (Seen{"LevelWon", "PlayerReachedFinish:Human@0"}));
}

TEST_F(FinishTest, WithoutALevelSystemTheArrivalIsNeitherRecordedNorAnnounced) {
  engine::Destroy(&eng.FindObjectOfType<LevelSystem>()->gameObject());
  // The destroyed object leaves the scene during the step, so the lookup below has to come after
  // it.
  Steps(1);
  ASSERT_EQ(eng.FindObjectOfType<LevelSystem>(), nullptr);
  EXPECT_THROW(Cross(human), engine::NullReferenceError);
  EXPECT_TRUE(finish->Players().empty());
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace racetest
