#pragma once
// A spline switcher (on an object with a trigger volume): each AI racer that
// enters is handed, once, a path picked at random from `splines`, so AI
// racers spread over the level's paths. A picked spline is taken off the
// list while more than one is left; the last one stays and goes to every
// later AI racer. The human player's racer is left alone.
//
// Racers that stand in the volume when the level starts (a switcher over the
// starting grid) are served at the switcher's start: their first contact
// only comes with the level's first physics step, and a finger already on
// the stick starts the race in that very step, before the contacts, which
// would send every rival off without a path.
//
// An empty list fails the pick ("Collection must not be empty."): the racer
// keeps its path, is not recorded (a later entry tries again), and the
// failure goes to the log.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/spline/Spline.h"
#include "game/foundations/views/Random.h"

class Player;

class SetSpline : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Spline>> splines;  // candidates; handed-out ones leave the list

  const std::vector<engine::Ref<Player>>& TransformedPlayers() const { return transformedPlayers; }

  void OnCreate() override;
  void OnStart() override;
  void OnTriggerBegin(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<SetSpline>& t);

 private:
  void Serve(Player& racer);
  void TryServe(Player& racer);

  // Made at creation from the game's one seed source (not when content is
  // merely read or checked, which would shift every later seed).
  std::optional<Orbek::Random::Random> random;
  std::vector<engine::Ref<Player>> transformedPlayers;
};
