#pragma once
// What the race sounds like: the music, the human racer's engine hum (its
// pitch and level follow the racer's speed every frame), and a sound for
// each moment the bus announces:
//
//   PlayerBoosted        boostSound     at the boosted racer
//   ObstacleHit          obstacleSound  at the racer that hit it
//   PlayerHit            crashSound     once per knock (it is reported from both sides)
//   PlayerReachedFinish  winSound for first place, loseSound for any other;
//                        the hum fades out and the music steps back
//
// The listener is the human racer: other racers' moments are quieter the
// farther away they are (engine::AudioSystem::PlayAt). The human racer's own
// feedback sequences may name the same sounds; a sound asked for twice at
// once plays once.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class Player;
class PlayerController;

class RaceSounds : public engine::Component {
 public:
  std::string music = "music";
  float musicVolume = 1.0f;       // the player's music setting turns it down (0.6 to begin with)
  float musicAfterFinish = 0.9f;  // the music's volume under the finish stinger and the screens after it
  std::string engineSound = "engine";
  float engineVolume = 0.32f;      // at cruising speed; a little less when slower
  float idlePitch = 0.6f;          // standing still
  float cruiseSpeed = 14.0f;       // units per second that play the hum at pitch 1
  float maxPitch = 1.9f;
  std::string boostSound = "boost";
  std::string obstacleSound = "crash";
  std::string crashSound = "bump";
  std::string winSound = "win";
  std::string loseSound = "lose";
  float othersVolume = 0.6f;       // other racers' moments, before distance

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<RaceSounds>& t);

 private:
  void PlayFor(const std::string& sound, Player* player, float volume = 1.0f);
  bool IsHuman(const Player* player) const;

  engine::SoundLoop hum_;
  engine::Ref<PlayerController> human_;
  bool finished_ = false;
  bool humStarted_ = false;  // this level's hum was started (it may be silent: no device)
};
