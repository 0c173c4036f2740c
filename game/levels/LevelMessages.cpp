/*
 * Builds each level message in two steps: the base constructor stores the values and the category,
 * then the concrete class formats its text from them and hands it to Report, which keeps it and
 * passes it to both services. LevelEnded stops after the first step, so a win or a failure is
 * reported once.
 */
#include "game/levels/LevelMessages.h"

#include <fmt/format.h>

#include "game/services/AnalyticsDataSender.h"
#include "game/services/AttributionEventSender.h"

LevelMessage::LevelMessage(std::string levelName, int stage, int levelIndex, int levelVariation)
    : levelName(std::move(levelName)), stage(stage), levelIndex(levelIndex), levelVariation(levelVariation) {
  category = Categories::Level;
}

void LevelMessage::Report(std::string text) {
  // Stored first, because both calls below read the text from logMessage.
  logMessage = std::move(text);
  // Every step counts as completed, the start and the failure included.
  AnalyticsDataSender::SendProgressionEvent(ProgressionStatus::Complete, logMessage, "", "");
  AttributionEventSender::SendCustomStringAttributionEvent(logMessage);
}

LevelLoaded::LevelLoaded(std::string levelName, int stage, int levelIndex, int levelVariation)
    : LevelMessage(std::move(levelName), stage, levelIndex, levelVariation) {
  // The levelName parameter has been moved from by now, so the text must read the members through
  // this->. Stage 3, "Track01" and variation 1 give "Finished loading Level_3 (Track01_1)".
  Report(fmt::format("Finished loading Level_{0} ({1}_{2})", this->stage, this->levelName, this->levelVariation));
}

LevelStarted::LevelStarted(std::string levelName, int stage, int levelIndex, int levelVariation)
    : LevelMessage(std::move(levelName), stage, levelIndex, levelVariation) {
  Report(this->levelName + " started");
}

LevelEnded::LevelEnded(std::string levelName, int stage, int levelIndex, int levelVariation)
    : LevelMessage(std::move(levelName), stage, levelIndex, levelVariation) {}

LevelWon::LevelWon(std::string levelName, int stage, int levelIndex, int levelVariation)
    : LevelEnded(std::move(levelName), stage, levelIndex, levelVariation) {
  Report(fmt::format("Level_{0} complete ({1}_{2})", this->stage, this->levelName, this->levelVariation));
}

LevelFailed::LevelFailed(std::string levelName, int stage, int levelIndex, int levelVariation)
    : LevelEnded(std::move(levelName), stage, levelIndex, levelVariation) {
  Report(fmt::format("Level_{0} failed ({1} {2})", this->stage, this->levelName, this->levelVariation));
}
