#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/spline/Spline.h"

namespace {

using engine::Spline;

struct SplineTest : ::testing::Test {
  // The spline belongs to the fixture's engine, so the pointer is good until the test ends.
  Spline* Make(std::vector<glm::vec3> points, bool closed = false) {
    auto* s = eng.CreateObject("spline")->AddComponent<Spline>();
    s->SetPoints(std::move(points));
    s->SetClosed(closed);
    return s;
  }
  engine::Engine eng;
};

TEST_F(SplineTest, CurvePassesThroughEveryPointAndRunsByLength) {
  Spline* s = Make({{0, 0, 0}, {0, 0, 10}, {5, 0, 20}, {5, 0, 30}});
  EXPECT_LT(glm::distance(s->Evaluate(0), glm::vec3(0, 0, 0)), 1e-4f);
  EXPECT_LT(glm::distance(s->Evaluate(1), glm::vec3(5, 0, 30)), 1e-4f);
  for (glm::vec3 p : s->points()) EXPECT_LT(s->Project(p).distance, 1e-3f);
  // The straight pieces between the points already add up to 10 + 11.18 + 10 = 31.18.
  EXPECT_GT(s->Length(), 30);
  // Equal steps of t cover equal lengths.
  float a = glm::distance(s->Evaluate(0.1f), s->Evaluate(0.2f));
  float b = glm::distance(s->Evaluate(0.6f), s->Evaluate(0.7f));
  // One step lies on the first leg and the other on the bend. The margin of 2% leaves room for a
  // straight distance being a little shorter than the curve it spans.
  EXPECT_NEAR(a, b, 0.02f * a);
  // Out-of-range t is clamped on an open spline.
  EXPECT_EQ(s->Evaluate(-1), s->Evaluate(0));
  EXPECT_EQ(s->Evaluate(2), s->Evaluate(1));
}

TEST_F(SplineTest, StraightPointsMakeAStraightLine) {
  Spline* s = Make({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
  EXPECT_NEAR(s->Length(), 20, 1e-3f);
  glm::vec3 mid = s->Evaluate(0.25f);
  EXPECT_NEAR(mid.z, 5, 1e-3f);
  EXPECT_NEAR(mid.x, 0, 1e-5f);
  EXPECT_LT(glm::distance(s->EvaluateTangent(0.5f), glm::vec3(0, 0, 1)), 1e-3f);
}

TEST_F(SplineTest, ProjectFindsTheNearestPointOfTheWholeSpline) {
  Spline* s = Make({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
  struct Case {
    glm::vec3 point;
    glm::vec3 nearest;
    float t;
    float distance;
  } cases[] = {
      {{3, 0, 5}, {0, 0, 5}, 0.25f, 3},
      {{0, 4, 15}, {0, 0, 15}, 0.75f, 4},
      {{0, 0, -7}, {0, 0, 0}, 0, 7},   // before the start
      {{1, 0, 25}, {0, 0, 20}, 1, 0},  // beyond the end
  };
  for (auto& c : cases) {
    auto r = s->Project(c.point);
    EXPECT_LT(glm::distance(r.position, c.nearest), 1e-3f) << c.point.z;
    EXPECT_NEAR(r.t, c.t, 1e-3f) << c.point.z;
    // Beyond the end the distance is worked out here, not taken from the table: from (1, 0, 25) to
    // (0, 0, 20) it is the root of 26, about 5.1.
    float expected = c.point.z > 20 ? glm::distance(c.point, c.nearest) : c.distance;
    EXPECT_NEAR(r.distance, expected, 1e-3f) << c.point.z;
  }
}

TEST_F(SplineTest, ProjectPicksTheRightBranchOfABend) {
  // A hairpin: the far leg passes close to the start.
  Spline* s = Make({{0, 0, 0}, {0, 0, 20}, {4, 0, 24}, {8, 0, 20}, {8, 0, 0}});
  // The point is 1 unit from the far leg and about 7 from the near one. Its nearest point is some
  // 2 units before the end of a path over 51 long, so t is near 0.96.
  auto r = s->Project({7, 0, 2});
  EXPECT_NEAR(r.position.x, 8, 0.05f);
  EXPECT_GT(r.t, 0.8f);
}

TEST_F(SplineTest, ProjectAgreesWithABruteForceSearch) {
  // A wiggly track and points scattered around it.
  std::vector<glm::vec3> points;
  // The points run from z = 0 to 144, while the test positions reach from -8 to 152, so some can
  // fall past either end.
  for (int i = 0; i < 25; ++i) points.push_back({8 * std::sin(i * 1.7f), std::cos(i * 0.9f), 6.0f * i});
  Spline* s = Make(points);
  unsigned seed = 12345;
  // A small generator with a fixed seed gives the same numbers on each run. Unsigned overflow
  // wraps by definition, and the upper 24 bits fit a float exactly, giving values from 0 up to but
  // not including 1.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int k = 0; k < 200; ++k) {
    glm::vec3 p(next() * 30 - 15, next() * 4 - 2, next() * 160 - 8);
    float brute = 1e30f;
    for (int i = 0; i <= 20000; ++i) brute = std::min(brute, glm::distance(p, s->Evaluate(i / 20000.0f)));
    auto r = s->Project(p);
    EXPECT_NEAR(r.distance, brute, 0.01f) << k;
    // The parts of the result must agree too: position with distance, and t with position.
    EXPECT_NEAR(glm::distance(r.position, p), r.distance, 1e-4f);
    EXPECT_LT(glm::distance(s->Evaluate(r.t), r.position), 0.02f) << k;
  }
}

// A projection from a nearby t answers exactly what the plain one does, bit
// for bit (racers steer by it, and the same seed must give the same race),
// whether the hint is last step's place, a wrong one or no place at all.
TEST_F(SplineTest, ProjectFromANearbyTGivesTheSameAnswer) {
  std::vector<glm::vec3> points;
  for (int i = 0; i < 40; ++i) points.push_back({8 * std::sin(i * 1.7f), std::cos(i * 0.9f), 6.0f * i});
  for (bool closed : {false, true}) {
    Spline* s = Make(points, closed);
    float last = std::nanf("");
    for (int k = 0; k < 600; ++k) {
      // A racer weaving along the path, now and then thrown well off it.
      const float z = 0.4f * k;
      const glm::vec3 p(6 * std::sin(k * 0.05f) + (k % 97 == 0 ? 25.0f : 0.0f), 0.5f, z);
      const engine::SplineSample plain = s->Project(p);
      for (float hint : {last, 1.0f - last, 0.0f, 1.0f, -3.0f, std::nanf("")}) {
        const engine::SplineSample hinted = s->Project(p, hint);
        ASSERT_EQ(hinted.position, plain.position) << k << " from " << hint;
        ASSERT_EQ(hinted.t, plain.t) << k << " from " << hint;
        ASSERT_EQ(hinted.distance, plain.distance) << k << " from " << hint;
      }
      last = plain.t;
    }
  }
}

TEST_F(SplineTest, ClosedSplineWrapsAround) {
  Spline* s = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  EXPECT_LT(glm::distance(s->Evaluate(0), s->Evaluate(1)), 1e-3f);
  // On a loop t wraps instead of being clamped, so 1.25 is the same place as 0.25.
  EXPECT_LT(glm::distance(s->Evaluate(0.25f), s->Evaluate(1.25f)), 1e-3f);
  // The closing leg exists: a point near it projects onto it.
  auto r = s->Project({-1, 0, 5});
  EXPECT_LT(r.distance, 2);
  // The closing leg is the last of four equal ones, so its middle is near t = 0.875.
  EXPECT_GT(r.t, 0.7f);
}

TEST_F(SplineTest, DegenerateSplinesStayFinite) {
  Spline* none = Make({});
  none->transform().SetPosition({1, 2, 3});
  // With no points at all the spline stands at its object's position.
  EXPECT_EQ(none->Evaluate(0.5f), glm::vec3(1, 2, 3));
  EXPECT_NEAR(none->Project({1, 2, 5}).distance, 2, 1e-5f);
  Spline* one = Make({{4, 0, 0}});
  EXPECT_EQ(one->Evaluate(0.7f), glm::vec3(4, 0, 0));
  EXPECT_EQ(one->Length(), 0);
  // Two equal points give a length of zero, where dividing by the length would produce NaN.
  Spline* twin = Make({{1, 0, 0}, {1, 0, 0}});
  auto r = twin->Project({1, 0, 3});
  EXPECT_NEAR(r.distance, 3, 1e-4f);
  // NaN is treated as the start. A NaN result would fail here, as NaN never equals itself.
  EXPECT_EQ(twin->Evaluate(std::nanf("")), twin->Evaluate(0));
}

TEST_F(SplineTest, PointsSetInContentOrChangedLaterAreUsed) {
  const engine::ComponentType* type = engine::ComponentRegistry::Find("Spline");
  ASSERT_NE(type, nullptr);
  // The component is made from its registered type and belongs to no object, so reading and
  // measuring points must work without one.
  auto c = type->create();
  auto& s = static_cast<Spline&>(*c);
  engine::ReadContext ctx;
  type->FindField("points")->read(s, engine::Json::parse("[[0,0,0],[0,0,8]]"), ctx);
  EXPECT_NEAR(s.Length(), 8, 1e-3f);
  s.SetPoints({{0, 0, 0}, {0, 0, 2}});
  // The length was already asked for once, so a measurement kept from the old points would still
  // say 8.
  EXPECT_NEAR(s.Length(), 2, 1e-3f);
  // A point needs three numbers; two are refused.
  EXPECT_THROW(type->FindField("points")->read(s, engine::Json::parse("[[0,0]]"), ctx), engine::ContentError);
}

// Tables are kept for other splines through the same points; what one
// answers must never depend on what was measured before.
TEST_F(SplineTest, ASplineAnswersAsAFreshOneWhateverWasMeasuredBefore) {
  const std::vector<glm::vec3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  Spline* open = Make(square);
  Spline* closed = Make(square, true);
  EXPECT_GT(closed->Length(), open->Length() + 5) << "the closing leg is its own";
  Spline* later = Make({{0, 0, 0}, {0, 0, 3}});
  EXPECT_NEAR(later->Length(), 3, 1e-3f);
  later->SetPoints(square);
  EXPECT_EQ(later->Length(), open->Length());
  EXPECT_EQ(later->Project({4, 0, 7}).position, open->Project({4, 0, 7}).position);
  // Emptied: nothing of the old table answers.
  later->SetPoints({});
  later->transform().SetPosition({1, 2, 3});
  EXPECT_NEAR(later->Project({1, 2, 5}).distance, 2, 1e-5f);
  EXPECT_EQ(later->Length(), 0);
}

}  // namespace
