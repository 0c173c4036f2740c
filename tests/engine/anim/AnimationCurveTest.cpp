/*
 * Checks AnimationCurve first as plain maths and then as content. The first group builds curves in
 * code and compares Evaluate with values worked out by hand for tangents, wrap modes and key
 * edits. The second group goes through FieldCodec: JSON in, JSON out, the wording of errors, and
 * curves kept in their own asset files. The asset test changes the global content root and cache,
 * so it has to put them back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimationCurve.h"

using engine::AnimationCurve;
using engine::CurveWrap;
using engine::Json;
using engine::Keyframe;

namespace {

// Reads a curve as a field of a content file would be read. The file and field names set here are
// what error messages must quote, so the error tests pass their own field name.
AnimationCurve Read(const Json& j, std::string field = "curve") {
  engine::ReadContext c;
  c.file = "level.json";
  c.field = std::move(field);
  AnimationCurve curve;
  engine::FieldCodec<AnimationCurve>::Read(curve, j, c);
  return curve;
}

TEST(AnimationCurve, HermiteSegmentsHitKeysAndFollowTangents) {
  // Keyframe takes time, value, in tangent, out tangent. With both tangents flat the segment is
  // 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  AnimationCurve flat({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
  // Both values are 0, so only the out tangent 2 counts: at 0.5 its weight t³ - 2t² + t is 0.125,
  // which gives 0.25.
  AnimationCurve kicked({Keyframe(0, 0, 0, 2), Keyframe(1, 0, 0, 0)});
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  struct Case {
    const AnimationCurve* curve;
    float t, expected;
  } cases[] = {
      {&flat, 0, 0},      {&flat, 1, 1},       {&flat, 0.5f, 0.5f}, {&flat, 0.25f, 0.15625f},  // smoothstep
      {&kicked, 0.5f, 0.25f},  // only the out tangent lifts the middle: h10 * 2
      {&line, 0.5f, 1},   {&line, 1, 2},       {&line, 2, 4},
  };
  for (auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
}

TEST(AnimationCurve, SmoothKeysMakeLinesAndDoNotOvershootPeaks) {
  // Keys without tangents get smooth ones; with two keys both take the slope between them, so the
  // middle is the mean of 1 and 3.
  EXPECT_NEAR(AnimationCurve({Keyframe(0, 1), Keyframe(1, 3)}).Evaluate(0.5f), 2.0f, 1e-5f);
  // Averaging the neighbouring slopes at key 1 would give (1 + 0) / 2 = 0.5 and push the curve
  // above 1 between the two top keys, so the tangent there has to be flattened.
  AnimationCurve peak({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 1), Keyframe(3, 0)});
  for (float t = 0; t <= 3.0f; t += 0.05f) EXPECT_LE(peak.Evaluate(t), 1.0f + 1e-6f) << "t=" << t;
  // Inside a rising run the tangent is the mean slope, so the run stays smooth.
  AnimationCurve rise({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 3)});
  // The slopes on either side are 1 and 2, so the mean is 1.5.
  EXPECT_FLOAT_EQ(rise.keys()[1].outTangent, 1.5f);
  EXPECT_FLOAT_EQ(rise.Evaluate(1), 1.0f);
}

TEST(AnimationCurve, WrapModesBeforeAndAfterTheKeys) {
  struct Case {
    CurveWrap wrap;
    float t, expected;
  } cases[] = {
      {CurveWrap::Clamp, -1, 0},        {CurveWrap::Clamp, 2.5f, 1},
      {CurveWrap::Loop, 1.25f, 0.25f},  {CurveWrap::Loop, -0.25f, 0.75f}, {CurveWrap::Loop, 3.5f, 0.5f},
      {CurveWrap::PingPong, 1.25f, 0.75f}, {CurveWrap::PingPong, 2.25f, 0.25f},
      {CurveWrap::PingPong, -0.25f, 0.25f},
  };
  for (auto& c : cases) {
    // On this line value equals time, so each expected value is simply the wrapped time: Loop
    // takes 3.5 to 0.5, and PingPong takes 1.25 back to 0.75 and 2.25 forward again to 0.25.
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
    curve.preWrap = curve.postWrap = c.wrap;
    EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "wrap " << int(c.wrap) << " t=" << c.t;
  }
  // Pre and post are independent.
  AnimationCurve mixed = AnimationCurve::Linear(0, 0, 1, 1);
  mixed.postWrap = CurveWrap::Loop;
  EXPECT_NEAR(mixed.Evaluate(-3), 0.0f, 1e-6f);
  EXPECT_NEAR(mixed.Evaluate(1.5f), 0.5f, 1e-5f);
}

TEST(AnimationCurve, DegenerateCurvesAndKeyEditing) {
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  AnimationCurve one({Keyframe(2, 7)});
  one.postWrap = CurveWrap::Loop;  // no span to loop over
  EXPECT_EQ(one.Evaluate(-5), 7.0f);
  EXPECT_EQ(one.Evaluate(9), 7.0f);

  AnimationCurve c({Keyframe(1, 1), Keyframe(0, 0)});  // any order
  EXPECT_EQ(c.keys()[0].time, 0.0f);
  // AddKey returns the index at which the key was sorted in: 0.5 falls between 0 and 1, hence 1.
  EXPECT_EQ(c.AddKey(Keyframe(0.5f, 3)), 1);
  // A time that is already taken gives -1 and leaves the old key alone; the next line still finds
  // 3, not 9.
  EXPECT_EQ(c.AddKey(Keyframe(0.5f, 9)), -1);
  EXPECT_NEAR(c.Evaluate(0.5f), 3.0f, 1e-6f);
  c.RemoveKey(1);
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);  // smooth tangents follow the edit
  EXPECT_THROW(c.RemoveKey(5), engine::ArgumentOutOfRangeError);
  // The constructor throws on two keys at one time, where AddKey only returns -1.
  EXPECT_THROW(AnimationCurve({Keyframe(1, 0), Keyframe(1, 2)}), engine::ArgumentError);
}

TEST(AnimationCurveContent, RoundTripKeepsKeysTangentsAndWraps) {
  // Mixes keys with and without tangents on purpose: the output equals the input only if smooth
  // keys are written back in the two-number form and explicit tangents are kept.
  Json in = Json::parse(R"({"keys": [[0, 1], [0.5, 0.8, -1, -2], [1, 1.2]], "preWrap": "PingPong", "postWrap": "Loop"})");
  AnimationCurve curve = Read(in);
  EXPECT_EQ(curve.preWrap, CurveWrap::PingPong);
  EXPECT_FLOAT_EQ(curve.keys()[1].outTangent, -2.0f);
  engine::WriteContext w;
  Json out = engine::FieldCodec<AnimationCurve>::Write(curve, w);
  EXPECT_EQ(out, in);
  EXPECT_EQ(Read(out), curve);
  // A bare list of keys is a clamped curve.
  AnimationCurve bare = Read(Json::parse("[[0, 2], [1, 4]]"));
  EXPECT_EQ(bare.postWrap, CurveWrap::Clamp);
  EXPECT_NEAR(bare.Evaluate(0.5f), 3.0f, 1e-5f);
}

TEST(AnimationCurveContent, BadCurvesNameTheFieldAndTheKey) {
  // Each message is a fragment that the error text must contain. 1e39 is a valid JSON number but
  // lies beyond the largest float, about 3.4e38, hence "must be finite".
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"keys": [[0, 1], 2]})", "field 'handicap.keys[1]'"},
      {R"({"keys": [[0, "fast"]]})", "value must be a number"},
      {R"({"keys": [[0, 1, 2]]})", "[time, value, inTangent, outTangent]"},
      {R"({"keys": [[0, 1e39]]})", "value must be finite"},
      {R"({"keys": [[0, 1], [0, 2]]})", "a key at time 0 is already given as key 0"},
      {R"({"keys": [], "postWrap": "Bounce"})", "field 'handicap.postWrap': unknown value 'Bounce'"},
      {R"({"kyes": []})", "field 'handicap.kyes': unknown curve key"},
      {"17", "expected a curve"},
  };
  for (auto& c : cases) {
    try {
      Read(Json::parse(c.json), "handicap");
      // Reached only when Read did not throw, so a bad curve that is accepted fails the test.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.File(), "level.json");
    }
  }
}

TEST(AnimationCurveContent, CurveAssetsByPathStayLinkedWhenSaved) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  fs::path root = fs::temp_directory_path() / ("curve_assets_" + std::to_string(::getpid()));
  fs::create_directories(root / "curves");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(root / "curves/lead.json") << R"({"keys": [[-1, 1.2], [1, 0.8]]})";
  std::ofstream(root / "curves/broken.json") << R"({"keys": [[0]]})";
  std::string oldRoot = engine::Assets::ContentRoot();
  engine::Assets::SetContentRoot(root.string());
  // Assets cached under the previous root must not answer for the same relative path under this
  // one.
  engine::Assets::ClearCache();

  // A JSON string is taken as an asset path. Time 0 lies midway between the keys, so the value is
  // the mean of 1.2 and 0.8.
  AnimationCurve lead = Read("curves/lead.json");
  EXPECT_NEAR(lead.Evaluate(0), 1.0f, 1e-5f);
  engine::WriteContext w;
  // An unedited curve is written back as its path, so saving a level does not copy the shared
  // asset into it.
  EXPECT_EQ(engine::FieldCodec<AnimationCurve>::Write(lead, w), Json("curves/lead.json"));
  lead.AddKey(Keyframe(0.5f, 0));
  EXPECT_TRUE(engine::FieldCodec<AnimationCurve>::Write(lead, w).is_object());  // edited: saved inline

  try {
    Read("curves/broken.json", "handicap");
    ADD_FAILURE() << "accepted a broken asset";
  } catch (const engine::ContentError& e) {
    std::string m = e.what();
    // An error inside an asset has to name both ends: the field that refers to the asset, and the
    // file and key where the fault lies.
    EXPECT_NE(m.find("field 'handicap'"), std::string::npos) << m;
    EXPECT_NE(m.find("curves/broken.json"), std::string::npos) << m;
    EXPECT_NE(m.find("keys[0]"), std::string::npos) << m;
  }
  // Clears the cache again before the folder goes, so later tests do not get curves from it.
  engine::Assets::ClearCache();
  engine::Assets::SetContentRoot(oldRoot);
  fs::remove_all(root);
}

}  // namespace
