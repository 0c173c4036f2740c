/*
 * Turns analytics calls into JSON events and hands them to an offline log. The public methods
 * differ only in the fields they fill in; they all end in Keep, which passes the event to the log
 * in the one static State. Initialize records its own event once, and the Add methods do not look
 * at its flag.
 */
#include "sdk/analytics/AnalyticsService.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/persist/OfflineEventLog.h"

namespace sdk::analytics {
namespace {

struct State {
  bool initialized = false;
  engine::OfflineEventLog log{"analytics", "analytics-queue.jsonl", AnalyticsService::defaultQueueCapacity};
};

State& S() {
  static State state;
  return state;
}

// Takes the event by value and moves it on, so callers can build it in place or give theirs up.
void Keep(engine::OrderedJson event) { S().log.Keep(std::move(event)); }

// Shared by the three overloads, so one, two or three levels become an array of that length. The
// list holds pointers to spare copies; they need to last only for this call, since push_back
// copies each string.
void Progression(ProgressionStatus status, std::initializer_list<const std::string*> levels) {
  engine::OrderedJson event;
  event["event"] = "progression";
  event["status"] = ToString(status);
  event["progression"] = engine::OrderedJson::array();
  for (const std::string* level : levels) event["progression"].push_back(*level);
  Keep(std::move(event));
}

// 0.1f as 0.1 rather than 0.10000000149011612: the shortest text that reads
// back as the same float. (The web toolchain's library has no floating-point
// to_chars; the nearest text of each length is the same answer.)
double ShortestDouble(float value) {
  // Infinity and NaN go back unchanged: they have no shortest digits to look for, and NaN would
  // not equal its own reading.
  if (!std::isfinite(value)) return value;
  char text[32];
  // Tries more digits until the text reads back as the same float; nine are enough for any float.
  // 1234.5f fails at one digit ("1e+03") and stops at five ("1234.5").
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  // Read as a double this time, so the JSON writer gets the double nearest to the short text, not
  // the widened float.
  return std::strtod(text, nullptr);
}

}  // namespace

const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Undefined: return "Undefined";
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Undefined";
}

const char* ToString(ResourceFlowType flow) {
  switch (flow) {
    case ResourceFlowType::Undefined: return "Undefined";
    case ResourceFlowType::Source: return "Source";
    case ResourceFlowType::Sink: return "Sink";
  }
  return "Undefined";
}

void AnalyticsService::Initialize() {
  if (S().initialized) return;
  S().initialized = true;
  Keep({{"event", "initialize"}});
}

bool AnalyticsService::IsInitialized() { return S().initialized; }

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01) {
  Progression(status, {&progression01});
}

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02) {
  Progression(status, {&progression01, &progression02});
}

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                           const std::string& progression02, const std::string& progression03) {
  Progression(status, {&progression01, &progression02, &progression03});
}

void AnalyticsService::AddDesignEvent(const std::string& eventId) {
  Keep({{"event", "design"}, {"eventId", eventId}});
}

void AnalyticsService::AddResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                        const std::string& itemType, const std::string& itemId) {
  engine::OrderedJson event;
  event["event"] = "resource";
  event["flowType"] = ToString(flowType);
  event["currency"] = currency;
  // A plain conversion to double would carry the float's rounding error into the log as extra
  // digits.
  event["amount"] = ShortestDouble(amount);
  event["itemType"] = itemType;
  event["itemId"] = itemId;
  Keep(std::move(event));
}

std::filesystem::path AnalyticsService::QueueFile() { return S().log.File(); }

void AnalyticsService::SetQueueCapacity(std::size_t lines) { S().log.SetCapacity(lines); }

void AnalyticsService::SetClock(std::function<std::int64_t()> clock) { S().log.SetClock(std::move(clock)); }

// Replaces the log object too, so a capacity or clock set earlier goes back to its default along
// with the flag.
void AnalyticsService::ResetForTests() { S() = State{}; }

}  // namespace sdk::analytics
