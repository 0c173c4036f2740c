#include "game/presentation/ObjectMove.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

RACER_REGISTER_COMPONENT(ObjectMove);

void ObjectMove::OnStart() {
  startPos = transform().localPosition();
  // The curves hold their own copy of the mode, so a later change to wrapMode shows only after
  // ChangeWrapMode is called again.
  ChangeWrapMode();
}

void ObjectMove::OnFrame() {
  if (watch_.HandOver(*this)) NoteEmptyHook();
  if (!doMove) return;
  // Held where it stood while unseen, it may be out by as much as its
  // offsets reach (tangents may carry a curve a little past its keys).
  float offset = 0;
  for (auto [curve, amplify] : {std::pair{&moveCurveX, amplifyX}, std::pair{&moveCurveY, amplifyY},
                                std::pair{&moveCurveZ, amplifyZ}})
    for (const engine::Keyframe& k : curve->keys()) offset = std::max(offset, 1.5f * std::abs(k.value * amplify));
  if (watch_.Seen(gameObject(), offset)) MoveMe();
}

void ObjectMove::ChangeWrapMode() {
  for (engine::AnimationCurve* c : {&moveCurveX, &moveCurveY, &moveCurveZ}) scenery::SetWrap(*c, wrapMode);
}

void ObjectMove::MoveMe() {
  const double t = engine::Time::GameTime();
  // A zero divisor is refused by the content check; one set from code holds the axis still.
  auto axis = [&](const engine::AnimationCurve& c, int divisor, float amplify) {
    // For example, a two-key curve with divisor 2, moveSpeed 3 and amplify 5 at t = 5 gives
    // fmod(2.5, 2) = 0.5 and phase 1.5; a straight 0 to 1 ramp in ping-pong reads 0.5 there, an
    // offset of 2.5.
    return divisor == 0 ? 0.0f : amplify * scenery::AtPhase(c, t, divisor, moveSpeed);
  };
  glm::vec3 offset(axis(moveCurveX, timeX, amplifyX), axis(moveCurveY, timeY, amplifyY),
                   axis(moveCurveZ, timeZ, amplifyZ));
  transform().SetLocalPosition(startPos + offset);
}

void ObjectMove::CheckDivisors(const engine::ReportSetting& report) const {
  // Negative divisors pass: they make the phase negative, where the curve's preWrap applies.
  for (auto [name, value] : {std::pair{"timeX", timeX}, std::pair{"timeY", timeY}, std::pair{"timeZ", timeZ}})
    if (value == 0) report(name, "must not be 0 (it divides the game time)");
}

void ObjectMove::Describe(engine::TypeBuilder<ObjectMove>& t) {
  t.Validate(&ObjectMove::CheckDivisors)
      .Field("moveCurveX", &ObjectMove::moveCurveX)
      .Field("moveCurveY", &ObjectMove::moveCurveY)
      .Field("moveCurveZ", &ObjectMove::moveCurveZ)
      .Field("wrapMode", &ObjectMove::wrapMode)
      .Field("moveSpeed", &ObjectMove::moveSpeed)
      .Field("amplifyX", &ObjectMove::amplifyX)
      .Field("amplifyY", &ObjectMove::amplifyY)
      .Field("amplifyZ", &ObjectMove::amplifyZ)
      .Field("timeX", &ObjectMove::timeX)
      .Field("timeY", &ObjectMove::timeY)
      .Field("timeZ", &ObjectMove::timeZ)
      .Field("doMove", &ObjectMove::doMove)
      .Method("MoveMe", &ObjectMove::MoveMe)
      .Method("ChangeWrapMode", &ObjectMove::ChangeWrapMode);
}
