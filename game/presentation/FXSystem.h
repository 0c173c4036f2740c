#pragma once
// Turns the race's knocks and boosts into something seen and felt:
//
//   PlayerBoosted  any racer: a copy of boostFX at the booster
//                  the human racer: boostFeedback
//   ObstacleHit    any racer: a copy of obstacleFX at the obstacle
//                  the human racer: obstacleFeedback
//   PlayerHit      any racer: a copy of crashFX at the racer run into
//                  the human racer: crashFeedback
//
// A collision between two racers is reported from both sides, so it leaves
// a crash effect on each of them and plays the crash feedback once, for the
// message sent by the human racer. Effect copies stand at their target's
// position and rotation with no parent and are destroyed 3 seconds (scaled)
// after they were spawned, whatever their particles are doing. A missing
// effect template skips the copy only; a missing feedback plays nothing.
//
// The sounds of these moments are RaceSounds' (every racer's, fading with
// distance); the feedback sequences here carry what only the human racer
// feels (shake, flash, zoom, rumble), and the effect templates no sound, so
// no moment asks for its sound twice.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Template.h"
#include "engine/feedback/FeedbackSequence.h"

class Player;

class FXSystem : public engine::Component {
 public:
  static constexpr float effectLifetime = 3.0f;  // seconds of scaled time

  // The racer driven by the human: its object carries a PlayerController.
  static bool IsHumanPlayer(const Player* player);

  void OnCreate() override;
  static void Describe(engine::TypeBuilder<FXSystem>& t);

 private:
  std::shared_ptr<const engine::FeedbackSequence> boostFeedback;
  std::shared_ptr<const engine::FeedbackSequence> obstacleFeedback;
  std::shared_ptr<const engine::FeedbackSequence> crashFeedback;
  std::shared_ptr<const engine::ObjectTemplate> boostFX;     // optional
  std::shared_ptr<const engine::ObjectTemplate> obstacleFX;  // optional
  std::shared_ptr<const engine::ObjectTemplate> crashFX;     // optional
};
