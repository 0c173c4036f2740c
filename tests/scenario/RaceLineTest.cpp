// The line a headless run prints per race is read by people and scripts
// alike (the README shows it): its format and its 1-based place are pinned.
#include <gtest/gtest.h>

#include <string>

#include "game/session/Session.h"

namespace {

TEST(RaceLine, ReadsAsTheReadmeShowsWithTheOneBasedPlace) {
  struct Case {
    RaceResult race;
    std::string line;
  };
  const Case cases[] = {
      {{1, "Track01", 0, 4, 1, 15, "Car>Rocket>Car"},
       "race 1: Track01 finished 1st of 4, stage now 1, coins +15, vehicles Car>Rocket>Car"},
      {{2, "Track02", 1, 4, 1, 19, "Car>Tank>Flyer>Tank"},
       "race 2: Track02 finished 2nd of 4, stage now 1, coins +19, vehicles Car>Tank>Flyer>Tank"},
      {{3, "Track03", 2, 4, 2, 5, "Car>Flyer>Tank>Rocket"},
       "race 3: Track03 finished 3rd of 4, stage now 2, coins +5, vehicles Car>Flyer>Tank>Rocket"},
      {{12, "Track12", 3, 4, 11, 0, "Car"}, "race 12: Track12 finished 4th of 4, stage now 11, coins +0, vehicles Car"},
      // A racer that never drove through a gate has no list to show.
      {{6, "Track04", 0, 4, 4, 41, ""}, "race 6: Track04 finished 1st of 4, stage now 4, coins +41"},
  };
  for (const Case& c : cases) EXPECT_EQ(Session::Describe(c.race), c.line);
}

}  // namespace
