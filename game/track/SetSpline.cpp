/*
 * Gives AI racers entering the trigger a random path. OnTriggerBegin finds the racer and catches a
 * failed pick, while Serve picks, updates both lists and hands the path to the driver.
 */
#include "game/track/SetSpline.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/RacerBehind.h"

RACER_REGISTER_COMPONENT(SetSpline);

void SetSpline::Describe(engine::TypeBuilder<SetSpline>& t) { t.Field("splines", &SetSpline::splines); }

void SetSpline::OnCreate() { random.emplace(); }

void SetSpline::OnTriggerBegin(engine::Collider& other) {
  Player* racer = RacerBehind(other);
  if (!racer) return;
  try {
    Serve(*racer);
  } catch (const engine::Failure& e) {
    // The pick failed inside a contact callback; the race goes on.
    engine::Log::Errorf("SetSpline '{}': {}", gameObject().Path(), e.what());
  }
}

void SetSpline::Serve(Player& racer) {
  auto* driver = racer.GetComponent<AIPlayerController>();
  if (!driver) return;
  if (std::find(transformedPlayers.begin(), transformedPlayers.end(), engine::Ref<Player>(&racer)) !=
      transformedPlayers.end())
    return;
  if (!random) random.emplace();
  engine::Ref<engine::Spline> picked = random->Element(splines);
  // With three splines, the first two racers use up one each and all later ones share the third.
  // Only the first matching entry goes, so a spline listed twice can be picked again.
  if (splines.size() > 1) splines.erase(std::find(splines.begin(), splines.end(), picked));
  transformedPlayers.emplace_back(&racer);
  driver->SetSpline(picked.Get());
}
