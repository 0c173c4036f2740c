/*
 * Gives service tests a fixture that resets the analytics and attribution services before and
 * after each test and returns their queued events as JSON text. Events are read from the queue
 * files in a temporary data directory.
 */
#pragma once
// The fronts' events as the stand-ins keep them, without the clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/persist/JsonLinesQueue.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/attribution/AttributionService.h"

class ServiceQueueTest : public ::testing::Test {
 protected:
  ServiceQueueTest() {
    sdk::analytics::AnalyticsService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
  }
  ~ServiceQueueTest() override {
    sdk::analytics::AnalyticsService::ResetForTests();
    sdk::attribution::AttributionService::ResetForTests();
  }

  static std::vector<std::string> Events(const std::filesystem::path& file) {
    std::vector<std::string> out;
    for (const auto& line : engine::JsonLinesQueue::ReadLines(file)) {
      auto j = nlohmann::ordered_json::parse(line);
      // The time differs from run to run; ordered_json keeps the other keys in file order for text
      // comparison.
      j.erase("time");
      out.push_back(j.dump());
    }
    return out;
  }
  static std::vector<std::string> Analytics() { return Events(sdk::analytics::AnalyticsService::QueueFile()); }
  static std::vector<std::string> Attribution() { return Events(sdk::attribution::AttributionService::QueueFile()); }

  // Built before the constructor's resets and removed after the destructor's.
  engine::TemporaryDataDirectory dir;
};
