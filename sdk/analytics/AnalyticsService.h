#pragma once
// Offline stand-in for the analytics service. Every event it receives is kept
// as one JSON object per line in a queue file in the persistent data directory
// ("analytics-queue.jsonl"), written before the call returns, as a client
// without a connection keeps events until it can upload them. Nothing is sent
// anywhere.
//
// A line looks like
//   {"event":"progression","status":"Complete","progression":["Track01 started"],"time":1766448000000}
// "time" is milliseconds since the epoch from the service's clock, always the
// last key, so that reproducible runs differ only there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace sdk::analytics {

enum class ProgressionStatus : std::int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// Source = currency gained, Sink = currency spent.
enum class ResourceFlowType : std::int32_t { Undefined = 0, Source = 1, Sink = 2 };

const char* ToString(ProgressionStatus status);
const char* ToString(ResourceFlowType flow);

class AnalyticsService {
 public:
  // The one-time start-up call; later calls in the same run change nothing.
  static void Initialize();
  static bool IsInitialized();

  static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01);
  static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02);
  static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02, const std::string& progression03);
  static void AddDesignEvent(const std::string& eventId);
  static void AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                               const std::string& itemType, const std::string& itemId);

  // The queue file: "analytics-queue.jsonl" in the persistent data directory
  // as it is at the time of the call.
  static std::filesystem::path QueueFile();

  // At most this many lines are kept; when full, the oldest are dropped first.
  static constexpr std::size_t defaultQueueCapacity = 10000;
  static void SetQueueCapacity(std::size_t lines);

  // Milliseconds since the epoch; tests and reproducible runs set a fixed one.
  static void SetClock(std::function<std::int64_t()> clock);

  // Back to the state of a fresh process (not initialised, default clock and
  // capacity). The queue file is left as it is.
  static void ResetForTests();
};

}  // namespace sdk::analytics
