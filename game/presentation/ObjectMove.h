#pragma once
// Moves a decorative object about the local position it started at, along
// three curves (one per local axis) read at a phase that runs with game
// time: offset_a = amplify_a * moveCurve_a(fmod(t / time_a, keys_a) * moveSpeed).
// With a two-key curve over 0..1 in ping-pong, a time divisor of 1 and
// moveSpeed 1, the object goes out and back once every 2 seconds.
//
// Switching doMove off holds the object where it is; on again, it snaps to
// the start plus the offsets for the game time of that frame. Out of sight
// (scenery::Watch) it does nothing either, and in sight again it shows the
// offsets for the time then, as it would have anyway.
#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/presentation/SceneryCurves.h"
#include "game/presentation/Sight.h"

class ObjectMove : public engine::Component {
 public:
  engine::AnimationCurve moveCurveX = scenery::FlatCurve();
  engine::AnimationCurve moveCurveY = scenery::FlatCurve();
  engine::AnimationCurve moveCurveZ = scenery::FlatCurve();
  engine::CurveWrap wrapMode = engine::CurveWrap::PingPong;  // both ends of all three curves
  int moveSpeed = 1;  // phase multiplier
  float amplifyX = 1, amplifyY = 1, amplifyZ = 1;  // scene units per curve unit
  int timeX = 1, timeY = 1, timeZ = 1;  // seconds per phase unit; never 0
  bool doMove = true;

  void MoveMe();
  void ChangeWrapMode();
  glm::vec3 StartPosition() const { return startPos; }

  void OnStart() override;
  void OnFrame() override;
  static void Describe(engine::TypeBuilder<ObjectMove>& t);

 private:
  void CheckDivisors(const engine::ReportSetting& report) const;
  glm::vec3 startPos{0.0f};  // local, before the first frame
  scenery::Watch watch_;
};
