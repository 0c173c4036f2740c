#pragma once
// Starts the analytics service when it is created and holds two game-wide
// switches, for controls bound in content (a debug screen).
#include "engine/core/Registry.h"
#include "game/foundations/views/Singleton.h"

class GameManager : public Singleton<GameManager> {
 public:
  bool watchAdvertisements = true;  // flipped by ToggleAds; set again at creation

  void ToggleAds() { watchAdvertisements = !watchAdvertisements; }
  // No clamping: 0 freezes everything that runs on game time until the next
  // reload of the main scene sets it back to 1.
  void ChangeTimeScale(float timeScale);

  void OnCreate() override;
  static void Describe(engine::TypeBuilder<GameManager>& t);
};
