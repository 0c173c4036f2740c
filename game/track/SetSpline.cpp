#include "game/track/SetSpline.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObjectInl.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/race/AIPlayerController.h"
#include "game/race/Player.h"
#include "game/race/RacerBehind.h"

RACER_REGISTER_COMPONENT(SetSpline);

void SetSpline::Describe(engine::TypeBuilder<SetSpline>& t) { t.Field("splines", &SetSpline::splines); }

void SetSpline::OnCreate() { random.emplace(); }

void SetSpline::OnStart() {
  const auto* volume = GetComponent<engine::Collider>();
  if (!volume || !volume->isTrigger() || !volume->IsActiveAndEnabled()) return;
  const engine::Bounds box = volume->bounds();
  std::vector<engine::Collider*> parts;
  // In scene order, the order their first contacts would have come in, so a
  // seed hands out the same paths as ever.
  for (AIPlayerController* driver : engine::FindObjectsOfType<AIPlayerController>()) {
    Player* racer = driver->GetComponent<Player>();
    if (!racer) continue;
    parts.clear();
    racer->gameObject().GetComponentsInChildren(parts);
    for (engine::Collider* part : parts) {
      if (part->isTrigger() || RacerBehind(*part) != racer || !part->bounds().Intersects(box)) continue;
      TryServe(*racer);
      break;
    }
  }
}

void SetSpline::OnTriggerBegin(engine::Collider& other) {
  if (Player* racer = RacerBehind(other)) TryServe(*racer);
}

void SetSpline::TryServe(Player& racer) {
  try {
    Serve(racer);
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
