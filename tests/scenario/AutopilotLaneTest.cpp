// The autopilot's lane choice on small layouts: it must never plan into a
// crate, whatever its form, and otherwise follow its taste for boosters and
// walls. The full races on real content are in FullCycleTest.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/session/Autopilot.h"

namespace {

using Kind = Autopilot::Piece::Kind;

// Places a piece at road height. What `wanted` means depends on the kind: a booster to pick up, a
// gate to go through, but a wall to keep away from; false makes a booster or a wall count for
// nothing.
Autopilot::Piece At(Kind kind, float x, float z, bool wanted = true) { return {kind, {x, 0, z}, {}, wanted}; }

TEST(AutopilotLane, KeepsClearOfCratesAndFollowsItsTaste) {
  const Autopilot::Form keen{26.0f, 1.0f, 1.0f};
  const Autopilot::Form shortSighted{14.0f, 0.2f, 0.15f};
  struct Case {
    const char* what;
    glm::vec3 racer;
    std::vector<Autopilot::Piece> pieces;
    Autopilot::Form form;
    // Limits of -99 and 99 leave the side open, so only the barrier and crate checks in the loop
    // decide such a case.
    float minX, maxX;  // the lane must lie in [minX, maxX]
  } cases[] = {
      {"open road: stays put", {1.0f, 0, 0}, {}, keen, 0.5f, 1.5f},
      {"crate dead ahead: goes round it", {0, 0, 0}, {At(Kind::Crate, 0, 15)}, keen, -99, 99},
      {"crate ahead, short sight: still goes round it", {0, 0, 0}, {At(Kind::Crate, 0, 11)}, shortSighted, -99, 99},
      {"wanted booster in reach: onto the pad", {0, 0, 0}, {At(Kind::Booster, 3, 24)}, keen, 2.2f, 3.8f},
      {"unwanted booster: ignored", {0, 0, 0}, {At(Kind::Booster, 3, 24, false)}, keen, -0.5f, 0.5f},
      {"booster behind a crate: the crate wins", {3, 0, 0}, {At(Kind::Booster, 3, 20), At(Kind::Crate, 3, 12)}, keen,
       -99, 99},
      {"wall to avoid: through the gap", {-2, 0, 0}, {At(Kind::Wall, -2, 20)}, keen, 2.9f, 4.8f},
      {"wall it does not mind: straight through", {-2, 0, 0}, {At(Kind::Wall, -2, 20, false)}, keen, -2.5f, -1.5f},
      {"crate against the barrier: passes inside", {4.5f, 0, 0}, {At(Kind::Crate, 4.5f, 14)}, keen, -99, 2.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float lane = Autopilot::ChooseLane(c.racer, c.racer.x, c.pieces, c.form);
    EXPECT_GE(lane, c.minX);
    EXPECT_LE(lane, c.maxX);
    // This also holds for the cases with open limits, where a lane beyond the barrier would
    // otherwise pass as a way round the crate.
    EXPECT_LE(std::abs(lane), 4.8f) << "inside the barriers";
    for (const Autopilot::Piece& p : c.pieces) {
      if (p.kind != Kind::Crate) continue;
      // Both sides are allowed as long as the distance is kept: a crate at 0 permits -1.8 or 1.8.
      // For the crate at 4.5 the outer side would need 6.3, beyond the barrier at 4.8, so only the
      // inside remains.
      EXPECT_GE(std::abs(lane - p.at.x), 1.8f) << "clear of the crate at x " << p.at.x;
    }
  }
}

TEST(AutopilotLane, GoesThroughTheGateItChoseAndDrivesWhatItHas) {
  // Each half starts the racer on the side of the unwanted gate, so staying in its lane would
  // fail. Swapping the two flags mirrors the case and rules out a fixed preference for one side.
  const Autopilot::Form form{20.0f, 0.5f, 0.5f, 1.0f};
  Autopilot::Piece left = At(Kind::Gate, -3, 30, true), right = At(Kind::Gate, 3, 30, false);
  EXPECT_LT(Autopilot::ChooseLane({2, 0, 0}, 2, {left, right}, form), -1.0f) << "over to the left gate, 30 ahead";
  left.wanted = false;
  right.wanted = true;
  EXPECT_GT(Autopilot::ChooseLane({-2, 0, 0}, -2, {left, right}, form), 1.0f);
  // A flyer passes over the crate in its lane; a car goes round it; a tank
  // shoots through a barricade's light box but goes round a heavy crate.
  const std::vector<Autopilot::Piece> crate = {At(Kind::Crate, 0, 14)};
  // Same place as the heavy crate, so only the `light` flag can explain a different lane.
  Autopilot::Piece box = At(Kind::Crate, 0, 14);
  box.light = true;
  // The first flag lets a vehicle pass over crates, the second lets it shoot light ones away.
  Autopilot::Drives flyer{true, false, 28}, tank{false, true, 25};
  EXPECT_NEAR(Autopilot::ChooseLane({0, 0, 0}, 0, crate, form, flyer), 0, 0.5f);
  // Without the last argument the call plans for an ordinary car, which has neither ability.
  EXPECT_GE(std::abs(Autopilot::ChooseLane({0, 0, 0}, 0, crate, form)), 1.8f);
  EXPECT_NEAR(Autopilot::ChooseLane({0, 0, 0}, 0, {box}, form, tank), 0, 0.5f);
  EXPECT_GE(std::abs(Autopilot::ChooseLane({0, 0, 0}, 0, crate, form, tank)), 1.8f);
}

// A lower rating is the better one, so each EXPECT_LT names the preferred kind first. No single
// kind wins everywhere: the layout of the stretch decides.
TEST(AutopilotLane, RatesEachGatesStretchByWhatItsKindMakesOfIt) {
  Autopilot::KindTraits car{{false, false, 30}, 14, 1.25f}, rocket{{false, false, 12}, 17, 1.15f},
      flyer{{true, false, 28}, 12.5f, 1.25f}, tank{{false, true, 25}, 13.5f, 1.25f};
  auto light = [](float x, float z) {
    Autopilot::Piece p = At(Kind::Crate, x, z);
    p.light = true;
    return p;
  };
  const std::vector<Autopilot::Piece> open = {};
  // These crates all lie on the right half of the road and the barricades on the left, so the
  // gate's x decides whether a rating meets them.
  const std::vector<Autopilot::Piece> cratesRight = {At(Kind::Crate, 3, 20), At(Kind::Crate, 2, 40), At(Kind::Crate, 4, 60)};
  const std::vector<Autopilot::Piece> barricades = {light(-3, 20), light(-1.8, 20), light(-4.2, 20), light(-3, 40),
                                                    light(-1.8, 40), light(-4.2, 40), light(-3, 60), light(-4.2, 60)};
  const std::vector<Autopilot::Piece> pads = {At(Kind::Booster, 3, 30), At(Kind::Booster, 3, 70)};
  // Every rating covers the stretch from z 0 to 90, which contains all the pieces above, so
  // results differ only by kind, side and layout.
  auto rate = [](const Autopilot::KindTraits& k, float gateX, const std::vector<Autopilot::Piece>& pieces) {
    return Autopilot::RateStretch(k, gateX, 0, 90, pieces);
  };
  EXPECT_LT(rate(rocket, 3, open), rate(car, -3, open)) << "an open straight: the rocket";
  EXPECT_LT(rate(car, 3, cratesRight), rate(rocket, 3, cratesRight)) << "crates to go round: the car";
  // Exact equality is meant: pieces on the other side are left out altogether, not just given less
  // weight.
  EXPECT_EQ(rate(car, -3, cratesRight), rate(car, -3, open)) << "crates on the other side of the road do not count";
  EXPECT_EQ(rate(flyer, 3, cratesRight), rate(flyer, 3, pads)) << "a flyer meets neither crates nor pads";
  EXPECT_LT(rate(tank, -3, barricades), rate(car, -3, barricades)) << "barricades: the tank";
  // The flyer can be rated from the empty side because pads change nothing for it, while the car
  // gains from the two on its own side.
  EXPECT_LT(rate(car, 3, pads), rate(flyer, -3, pads)) << "pads: the car";
}

TEST(AutopilotLane, SteersTowardTheLaneAndSettles) {
  // The arguments are position, velocity and the lane's x; a positive result steers toward +x.
  EXPECT_GT(Autopilot::SteerToward({0, 0, 0}, {0, 0, 14}, 2.0f), 0.5f);
  EXPECT_LT(Autopilot::SteerToward({0, 0, 0}, {0, 0, 14}, -2.0f), -0.5f);
  EXPECT_EQ(Autopilot::SteerToward({0, 0, 0}, {0, 0, 14}, 40.0f), 1.0f) << "clamped";
  // On the lane but still sliding sideways: it counter-steers.
  EXPECT_LT(Autopilot::SteerToward({2, 0, 0}, {5, 0, 13}, 2.0f), 0.0f);
}

}  // namespace
