/*
 * Places racers along z, sends level messages by hand and checks the progress, the AI handicaps
 * and the number of passes the ranking system makes. Racers, finish and any level curves must
 * exist before Loaded, which gathers them and fixes the start. Started then runs a first pass at
 * once and each frame adds another, until a win or a failure stops them and the last values stay.
 */
#include "game/standing/RankingSystem.h"

#include "game/standing/LevelHandicap.h"

#include "StandingFixture.h"

namespace {

struct RankingSystemTest : standingtest::StandingFixture {
  RankingSystemTest() {
    ranking = eng.CreateObject("Ranking")->AddComponent<RankingSystem>();
    // Each pass raises OnChanged, so this counter is a count of passes.
    ranking->OnChanged.Add([this] { ++changes; });
  }
  RankingSystem* ranking = nullptr;
  int changes = 0;
};

// Curves whose values differ everywhere, so that a swapped argument shows.
void RubberBand(RankingSystem& r) {
  r.handicapCurveByProgress = engine::AnimationCurve::Linear(0, 1.2f, 1, 0.8f);
  r.handicapCurveByLead = engine::AnimationCurve::Linear(-1, 1.5f, 1, 0.5f);
}

TEST_F(RankingSystemTest, ProgressAlongZAndTheHandicapProduct) {
  RubberBand(*ranking);
  Player* human = Human(0);
  Player* ai = AI(50);
  FinishAt(100);
  // The start is taken here, while the human is still at 0; moving to 40 afterwards gives 40 /
  // 100. The AI was already at 50 and still gets 0.5, so its progress is measured from the human's
  // start and not from its own.
  Loaded();
  MoveTo(human, 40);
  Started();
  EXPECT_FLOAT_EQ(ranking->PlayerProgress(), 0.4f);
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.5f);
  // The lead is the AI's progress minus the human's, 0.5 - 0.4 = 0.1. The curves give 1.0 and
  // 0.95, so the handicap is 0.95.
  EXPECT_FLOAT_EQ(ai->Handicap(), ranking->handicapCurveByProgress.Evaluate(0.5f) *
                                      ranking->handicapCurveByLead.Evaluate(0.1f));
  EXPECT_FLOAT_EQ(ranking->GetAIHandicap(0.5f, 0.25f), 1.0f * 0.875f);  // lead 0.25
  EXPECT_FLOAT_EQ(human->Handicap(), 1.0f);  // the human racer is never handicapped
}

TEST_F(RankingSystemTest, ProgressIsClampedAndFollowsTheTrackDirection) {
  struct Case {
    float start, finish, z, progress;
  } cases[] = {
      {0, 100, -10, 0}, {0, 100, 150, 1}, {0, 100, 25, 0.25f},
      {0, -100, -25, 0.25f},  // a track toward -z
      {0, -100, 10, 0},       {30, 30, 30, 0},  // start and finish coincide
  };
  // A track toward -z works because the signs cancel: -25 of -100 is 0.25. A start equal to the
  // finish leaves no length to divide by and counts as 0.
  for (const Case& c : cases) {
    Player* human = Human(c.start);
    Finish* finish = FinishAt(c.finish);
    Loaded();
    // Started is never sent in this test: the progress of one racer can be asked for as soon as
    // the level is loaded.
    MoveTo(human, c.z);
    EXPECT_FLOAT_EQ(ranking->GetProgressOfPlayer(*human), c.progress)
        << "start " << c.start << " finish " << c.finish << " z " << c.z;
    // The old human and finish must be gone before the next Loaded, or it could gather them
    // instead of the new ones.
    eng.Destroy(&human->gameObject());
    eng.Destroy(&finish->gameObject());
    eng.FlushDestruction();
  }
}

TEST_F(RankingSystemTest, WithoutAIBestIsZeroAndEveryFrameStillRaisesOnChangedUntilTheEnd) {
  Human(0);
  FinishAt(100);
  Loaded();
  Started();
  Started();  // ignored while running: still one pass per frame
  EXPECT_EQ(changes, 1);  // the first pass runs at once
  eng.RunFrames(5);
  EXPECT_EQ(changes, 6);
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.0f);
  Won();
  eng.RunFrames(5);
  EXPECT_EQ(changes, 6);
}

TEST_F(RankingSystemTest, BestAIIsTheStrictlyGreatestAndHandicapsStayAfterTheEnd) {
  // This curve equals 1 - lead. The human stays at 0, so an AI's lead is its progress: 0.3 gives
  // 0.7 and 0.6 gives 0.4. These products also rely on the untouched progress curve giving 1.
  ranking->handicapCurveByLead = engine::AnimationCurve::Linear(-1, 2, 1, 0);
  Human(0);
  Player* a = AI(30, "A");
  Player* b = AI(60, "B");
  Player* c = AI(60, "C");
  FinishAt(100);
  Loaded();
  Started();
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.6f);
  EXPECT_FLOAT_EQ(a->Handicap(), 0.7f);
  EXPECT_FLOAT_EQ(b->Handicap(), 0.4f);
  EXPECT_FLOAT_EQ(c->Handicap(), 0.4f);
  Failed();  // a LevelEnded: stops the pass
  // One more pass would raise the best progress to 0.9 and lower this handicap to 0.1, so the
  // unchanged values prove that none ran.
  MoveTo(a, 90);
  eng.RunFrames(3);
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.6f);
  EXPECT_FLOAT_EQ(a->Handicap(), 0.7f);
}

TEST_F(RankingSystemTest, ALevelLoadedAgainBeforeTheStartMeasuresFromTheNewStart) {
  Player* first = Human(0);
  Player* firstAI = AI(10);
  Finish* firstFinish = FinishAt(100);
  Loaded();
  eng.Destroy(&first->gameObject());
  eng.Destroy(&firstAI->gameObject());
  eng.Destroy(&firstFinish->gameObject());
  eng.FlushDestruction();

  // The new track runs from 20 to 120, which puts the AI at (70 - 20) / 100 = 0.5. Against the old
  // start and finish it would be at 0.7 and the human at 0.2.
  Player* human = Human(20);
  AI(70);
  FinishAt(120);
  Loaded();
  EXPECT_EQ(ranking->HumanPlayer(), human);
  EXPECT_EQ(ranking->AIPlayers().size(), 1u);
  Started();
  EXPECT_FLOAT_EQ(ranking->PlayerProgress(), 0.0f);
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.5f);
}

// A level with curves of its own is banded by them; the next level without
// any goes back to the ranking system's.
TEST_F(RankingSystemTest, ALevelsOwnCurvesReplaceTheRankingSystemsWhileItIsLoaded) {
  RubberBand(*ranking);
  Player* human = Human(0);
  Player* ai = AI(50);
  Finish* finish = FinishAt(100);
  auto* own = eng.CreateObject("Level Handicap")->AddComponent<LevelHandicap>();
  own->handicapCurveByProgress = engine::AnimationCurve::Linear(0, 2.0f, 1, 1.0f);
  own->handicapCurveByLead = engine::AnimationCurve::Linear(-1, 0.25f, 1, 0.75f);
  Loaded();
  MoveTo(human, 40);
  Started();
  EXPECT_EQ(ranking->LevelCurves(), own);
  // The level's curves give 1.5 at progress 0.5 and 0.525 at lead 0.1, a product of 0.7875. The
  // ranking system's own would give 0.95.
  EXPECT_FLOAT_EQ(ai->Handicap(), 1.5f * 0.525f) << "own curves at progress 0.5, lead 0.1";
  Won();

  // The curves go together with their level, so the next Loaded finds none.
  for (engine::GameObject* o : {&human->gameObject(), &ai->gameObject(), &finish->gameObject(), &own->gameObject()})
    eng.Destroy(o);
  eng.FlushDestruction();
  Human(0);
  Player* next = AI(50);
  FinishAt(100);
  Loaded();
  Started();
  EXPECT_EQ(ranking->LevelCurves(), nullptr);
  // The new human stays at 0, so the lead is 0.5 and the ranking system's curves give 1.0 * 0.75.
  EXPECT_FLOAT_EQ(next->Handicap(), ranking->handicapCurveByProgress.Evaluate(0.5f) *
                                        ranking->handicapCurveByLead.Evaluate(0.5f));
}

TEST_F(RankingSystemTest, ALevelWithoutFinishOrHumanMeasuresZeroAndSaysSo) {
  // Without a human there is no start and without a finish no length, so even an AI at 50 counts
  // as 0. Loading and starting still go through, with a warning for each missing piece.
  AI(50);
  Loaded();
  Started();
  EXPECT_FLOAT_EQ(ranking->PlayerProgress(), 0.0f);
  EXPECT_FLOAT_EQ(ranking->ProgressOfBestAI(), 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "RankingSystem: no racer with a PlayerController in the loaded scenes"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "RankingSystem: no Finish in the loaded scenes"));
}

}  // namespace
