/*
 * Resets both services around each test and reads queue files back as raw lines, so tests can
 * compare exact text.
 */
#pragma once
// Both stand-ins pointed at a fresh data directory with a fixed clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/attribution/AttributionService.h"

class SdkQueueTest : public ::testing::Test {
 protected:
  SdkQueueTest() {
    sdk::analytics::AnalyticsService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
    // The two clocks differ, so a line stamped by the wrong service's clock would show.
    sdk::analytics::AnalyticsService::SetClock([] { return 1000; });
    sdk::attribution::AttributionService::SetClock([] { return 2000; });
  }
  ~SdkQueueTest() override {
    sdk::analytics::AnalyticsService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
  }

  static std::vector<std::string> Lines(const std::filesystem::path& file) {
    return engine::JsonLinesQueue::ReadLines(file);
  }

  // Built before the constructor's body and removed after the destructor's, so the resets run with
  // the folder in place.
  engine::TemporaryDataDirectory dir;
};
