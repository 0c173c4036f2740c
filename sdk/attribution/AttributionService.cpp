/*
 * Turns each tracking call into one ordered JSON object and passes it through Keep to an
 * engine::OfflineEventLog, which owns the queue file, its capacity and the clock. Log, start-up
 * flag and waiting callbacks share a single State reached through S(). Callbacks registered before
 * the ad service is up wait in that state until NotifyAdServiceInitialized runs them; later ones
 * run inside the registering call.
 */
#include "sdk/attribution/AttributionService.h"

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/OfflineEventLog.h"

namespace sdk::attribution {
namespace {

struct State {
  bool adServiceInitialized = false;
  std::vector<std::function<void()>> pending;
  engine::OfflineEventLog log{"attribution", "attribution-queue.jsonl", AttributionService::defaultQueueCapacity};
};

State& S() {
  // Built on first use, so a call made during static initialisation of another source file still
  // finds a constructed state.
  static State state;
  return state;
}

void Keep(engine::OrderedJson event) { S().log.Keep(std::move(event)); }

// No value becomes JSON null, so the key still appears in the line; an empty string stays "" and
// can be told apart from it.
engine::OrderedJson Value(const std::optional<std::string>& s) { return s ? engine::OrderedJson(*s) : engine::OrderedJson(); }

}  // namespace

const char* ToString(ElementEventKind kind) {
  switch (kind) {
    case ElementEventKind::ButtonClick: return "buttonClick";
    case ElementEventKind::DialogShow: return "dialogShow";
    case ElementEventKind::ScreenShow: return "screenShow";
  }
  // Reached only by a number outside the enumerators, such as a cast integer. With no default
  // label, compilers can warn when a new enumerator lacks its case.
  return "unknown";
}

const char* ToString(AdEventKind kind) {
  switch (kind) {
    case AdEventKind::OfferwallOpen: return "offerwallOpen";
    case AdEventKind::OfferwallClose: return "offerwallClose";
    case AdEventKind::OfferwallClick: return "offerwallClick";
    case AdEventKind::BannerClick: return "bannerClick";
    case AdEventKind::InterstitialOpen: return "interstitialOpen";
    case AdEventKind::InterstitialClick: return "interstitialClick";
    case AdEventKind::RewardedStart: return "rewardedStart";
    case AdEventKind::RewardedShow: return "rewardedShow";
    case AdEventKind::RewardedClose: return "rewardedClose";
    case AdEventKind::RewardedClick: return "rewardedClick";
  }
  return "unknown";
}

void AttributionService::TrackCustomEvent(const std::string& name) { Keep({{"event", "custom"}, {"name", name}}); }

void AttributionService::TrackElementEvent(ElementEventKind kind, const std::optional<std::string>& elementName,
                                           const std::optional<std::string>& elementId) {
  engine::OrderedJson event;
  // Keys are written in the order they are assigned, so moving these statements changes the queue
  // line.
  event["event"] = "user";
  event["kind"] = ToString(kind);
  event["elementName"] = Value(elementName);
  event["elementId"] = Value(elementId);
  Keep(std::move(event));
}

void AttributionService::TrackAdEvent(AdEventKind kind, const std::optional<std::string>& adSdkName,
                                      const std::optional<std::string>& adNetwork,
                                      const std::optional<std::string>& adPlacement) {
  engine::OrderedJson event;
  event["event"] = "ad";
  event["kind"] = ToString(kind);
  event["adSdk"] = Value(adSdkName);
  event["adNetwork"] = Value(adNetwork);
  event["placement"] = Value(adPlacement);
  Keep(std::move(event));
}

void AttributionService::WhenAdServiceInitialized(std::function<void()> callback) {
  // Calling an empty std::function throws std::bad_function_call, so an empty one is dropped
  // before it can be stored or run.
  if (!callback) return;
  if (S().adServiceInitialized) {
    callback();
    return;
  }
  S().pending.push_back(std::move(callback));
}

void AttributionService::NotifyAdServiceInitialized() {
  // Set before the callbacks run: a registration made from inside one then takes the immediate
  // branch instead of landing in pending.
  S().adServiceInitialized = true;
  // A callback may register another one; that one runs at once.
  std::vector<std::function<void()>> run;
  // The swap leaves pending empty, so a second notification does not run the same callbacks again,
  // and a callback that touches the state cannot disturb the vector being looped over.
  run.swap(S().pending);
  for (auto& callback : run) callback();
}

bool AttributionService::IsAdServiceInitialized() { return S().adServiceInitialized; }

std::filesystem::path AttributionService::QueueFile() { return S().log.File(); }

void AttributionService::SetQueueCapacity(std::size_t lines) { S().log.SetCapacity(lines); }

void AttributionService::SetClock(std::function<std::int64_t()> clock) { S().log.SetClock(std::move(clock)); }

// Replaces the state as a whole, so a new State field with a default initialiser is reset too;
// waiting callbacks are dropped without running.
void AttributionService::ResetForTests() { S() = State{}; }

}  // namespace sdk::attribution
