/*
 * Starts analytics at creation and exposes the advertisement switch and the time scale to content
 * by name.
 */
#include "game/levels/GameManager.h"

#include "engine/core/Time.h"
#include "game/services/AnalyticsDataSender.h"

RACER_REGISTER_COMPONENT(GameManager);

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
  t.Field("watchAdvertisements", &GameManager::watchAdvertisements)
      .Method("ToggleAds", &GameManager::ToggleAds)
      .Method("ChangeTimeScale", &GameManager::ChangeTimeScale);
}

void GameManager::OnCreate() {
  AnalyticsDataSender::InitializeAnalytics();
  // A value set earlier, such as one from content, does not survive creation.
  watchAdvertisements = true;
}

void GameManager::ChangeTimeScale(float timeScale) { engine::Time::SetTimeScale(timeScale); }
