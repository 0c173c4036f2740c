/*
 * Plays race sounds in two ways: bus handlers answer single moments, and a frame update steers one
 * looping hum. OnCreate subscribes the handlers, which share two flags with OnFrame. Loading a
 * level clears both, so the next frame with a human racer and an audio system starts a fresh loop;
 * a finish sets finished_, after which OnFrame leaves the fading hum alone.
 */
#include "game/sound/RaceSounds.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/PlayerHit.h"
#include "game/track/ObstacleHit.h"
#include "game/track/PlayerBoosted.h"
#include "game/track/PlayerReachedFinish.h"

RACER_REGISTER_COMPONENT(RaceSounds);

void RaceSounds::Describe(engine::TypeBuilder<RaceSounds>& t) {
  t.Field("music", &RaceSounds::music)
      .Field("musicVolume", &RaceSounds::musicVolume)
      .Field("musicAfterFinish", &RaceSounds::musicAfterFinish)
      .Field("engineSound", &RaceSounds::engineSound)
      .Field("engineVolume", &RaceSounds::engineVolume)
      .Field("idlePitch", &RaceSounds::idlePitch)
      .Field("cruiseSpeed", &RaceSounds::cruiseSpeed)
      .Field("maxPitch", &RaceSounds::maxPitch)
      .Field("boostSound", &RaceSounds::boostSound)
      .Field("obstacleSound", &RaceSounds::obstacleSound)
      .Field("crashSound", &RaceSounds::crashSound)
      .Field("winSound", &RaceSounds::winSound)
      .Field("loseSound", &RaceSounds::loseSound)
      .Field("othersVolume", &RaceSounds::othersVolume);
}

bool RaceSounds::IsHuman(const Player* player) const {
  return player && player->GetComponent<PlayerController>() != nullptr;
}

// A null racer or an empty sound name plays nothing. With the defaults, a crash at 0.9 that
// involves no human racer is played at 0.9 * 0.6 = 0.54, before distance.
void RaceSounds::PlayFor(const std::string& sound, Player* player, float volume) {
  if (!player || sound.empty()) return;
  const float v = IsHuman(player) ? volume : volume * othersVolume;
  engine::Audio::PlayAt(sound, player->transform().position(), v);
}

void RaceSounds::OnCreate() {
  EventBus::Subscribe<PlayerBoosted>(this, [this](PlayerBoosted& m) { PlayFor(boostSound, m.player.Get()); });
  EventBus::Subscribe<ObstacleHit>(this, [this](ObstacleHit& m) { PlayFor(obstacleSound, m.player.Get()); });
  EventBus::Subscribe<PlayerHit>(this, [this](PlayerHit& m) {
    // Louder when the human racer is one of the two.
    Player* p = IsHuman(m.other.Get()) ? m.other.Get() : m.player.Get();
    PlayFor(crashSound, p, 0.9f);
  });
  EventBus::Subscribe<LevelLoaded>(this, [this](LevelLoaded&) {
    finished_ = false;
    humStarted_ = false;
    engine::Audio::PlayMusic(music, musicVolume);
  });
  EventBus::Subscribe<PlayerReachedFinish>(this, [this](PlayerReachedFinish& m) {
    // Set so that OnFrame stops writing the hum's volume, which would otherwise compete with the
    // 0.8 fade below.
    finished_ = true;
    hum_.Stop(0.8f);
    engine::Audio::PlayMusic(music, musicAfterFinish);
    // Places count from zero, so 0 is the winner.
    engine::Audio::PlayOneShot(m.place == 0 ? winSound : loseSound);
  });
}

void RaceSounds::OnStart() { engine::Audio::PlayMusic(music, musicVolume); }

void RaceSounds::OnDestroy() {
  if (engine::AudioSystem* audio = engine::Audio::Current()) audio->SetListener(std::nullopt);
}

void RaceSounds::OnFrame() {
  if (!human_) human_ = engine::FindObjectOfType<PlayerController>();
  PlayerController* human = human_.Get();
  engine::AudioSystem* audio = engine::Audio::Current();
  if (!human || !audio) {
    hum_.Stop();
    humStarted_ = false;
    return;
  }
  // Done before the finished_ check, so the listener keeps following the racer after the finish.
  audio->SetListener(human->transform().position());
  if (finished_) return;
  const engine::Rigidbody* body = human->GetComponent<engine::Rigidbody>();
  const glm::vec3 v = body ? body->velocity() : glm::vec3(0.0f);
  // Only ground speed counts: falling or climbing doesn't raise the hum.
  const float speed = glm::length(glm::vec2(v.x, v.z));
  const float k = cruiseSpeed > 0 ? speed / cruiseSpeed : 0.0f;
  if (!humStarted_) {
    // Starts silent; the two calls below set the real pitch and volume in the same frame.
    hum_ = engine::Audio::StartLoop(engineSound, 0.0f, idlePitch);
    humStarted_ = true;
  }
  // With the defaults, 7 units per second gives k = 0.5 and pitch 0.6 + 0.4 * 0.5 = 0.8; the cap
  // of 1.9 is reached at 45.5. std::clamp needs idlePitch to be no greater than maxPitch.
  hum_.SetPitch(std::clamp(idlePitch + (1.0f - idlePitch) * k, idlePitch, maxPitch));
  // Standing still plays 0.55 of engineVolume (0.176 by default); the factor stops growing at 1.2,
  // a little above 20 units per second.
  hum_.SetVolume(engineVolume * std::clamp(0.55f + 0.45f * k, 0.0f, 1.2f));
}
