#include "sdk/ads/AdService.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/JsonRecord.h"
#include "engine/persist/OfflineEventLog.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/SafeFile.h"
#include "sdk/ads/AdCard.h"
#include "sdk/attribution/AttributionService.h"

namespace sdk::ads {
namespace {

enum class Showing { None, Interstitial, Rewarded };

// A callback waiting for the clock to reach `due`. `order` settles ties, so that callbacks due at
// the same moment run in the order they were queued.
struct Pending {
  double due;
  std::uint64_t order;
  std::function<void()> run;
};

struct State {
  Settings settings;
  Notifications events;
  bool started = false, initialized = false, paused = false, windowed = false;
  std::uint64_t engine = 0;  // the engine whose frames drive the service
  double now = 0;
  std::uint64_t nextOrder = 0;
  std::vector<Pending> pending;

  bool bannerLoaded = false, bannerWanted = false;
  bool interstitialReady = false, interstitialLoading = false;
  // Pacing, as kept in the pacing file: requests since the last interstitial
  // shown, and when (on the service's clock) it closed.
  int racesSinceLast = 0;
  std::optional<double> lastInterstitialClosed;
  bool pacingFailing = false;  // the last write of the pacing file failed
  bool rewardedAvailable = false;

  Showing showing = Showing::None;
  std::uint64_t showId = 0;  // tells a card's timers from a later card's
  double shownAt = 0;
  bool rewardGiven = false;
  bool closable = false;     // the card's close button shows
  std::uint64_t noteId = 0;  // tells a store note's timer from a later note's

  engine::OfflineEventLog log{"ads", "ads-queue.jsonl", AdService::defaultQueueCapacity};
};

State& S() {
  static State state;
  return state;
}

// Queues `run` for `seconds` from now; a negative delay counts as zero. Even a zero delay waits
// for Advance, so a callback does not run inside the call that queued it.
void After(double seconds, std::function<void()> run) {
  S().pending.push_back({S().now + std::max(0.0, seconds), S().nextOrder++, std::move(run)});
}

void Keep(const char* event, const char* placement = nullptr) {
  engine::OrderedJson line;
  line["event"] = event;
  if (placement) line["placement"] = placement;
  S().log.Keep(std::move(line));
}

// Why a load cannot fill in this mode; none when it can.
std::optional<AdError> LoadProblem() {
  switch (S().settings.mode) {
    case Mode::Fill: return std::nullopt;
    case Mode::Fail: return AdError{errors::kNetwork, "Internal error: no network connection"};
    case Mode::None: return AdError{errors::kNoFill, "No ads to show"};
  }
  // Reached only by a value outside the enum, which is treated as fill.
  return std::nullopt;
}

engine::SafeFile PacingFile() {
  return engine::SafeFile(AdService::PacingFile(), [](std::string_view bytes, std::string& problem) {
    try {
      const nlohmann::json json = engine::JsonRecordReader::Parse(bytes, "");
      if (!json.is_object()) {
        problem = "not a JSON object";
        return false;
      }
      const auto races = json.find("racesSinceLast");
      if (races == json.end() || !races->is_number_integer() || races->get<std::int64_t>() < 0 ||
          races->get<std::int64_t>() > 1000000) {
        problem = "'racesSinceLast' must be a whole number from 0";
        return false;
      }
      const auto seconds = json.find("secondsSinceLast");
      if (seconds != json.end() && !seconds->is_null() &&
          (!seconds->is_number() || !(seconds->get<double>() >= 0 && seconds->get<double>() < 1e9))) {
        problem = "'secondsSinceLast' must be a number from 0, or null";
        return false;
      }
      return true;
    } catch (const engine::DataFormatError& e) {
      problem = e.what();
      return false;
    }
  });
}

// The pacing of earlier runs on this device, onto the clock of this one.
void LoadPacing() {
  State& s = S();
  const engine::SafeFile::Loaded loaded = PacingFile().Load();
  using Source = engine::SafeFile::Loaded::Source;
  const std::string aside = loaded.keptAside.empty() ? std::string() : ", kept as " + loaded.keptAside;
  if (loaded.source == Source::Missing) return;
  if (loaded.source == Source::Nothing) {
    engine::Log::Warningf("ads: {}{}; pacing starts afresh", loaded.problem, aside);
    return;
  }
  if (loaded.source == Source::Backup && !loaded.problem.empty())
    engine::Log::Warningf("ads: {}{}; using the backup", loaded.problem, aside);
  const nlohmann::json json = nlohmann::json::parse(loaded.bytes);
  s.racesSinceLast = json["racesSinceLast"].get<int>();
  if (const auto seconds = json.find("secondsSinceLast"); seconds != json.end() && seconds->is_number())
    s.lastInterstitialClosed = s.now - seconds->get<double>();
}

void SavePacing() {
  State& s = S();
  engine::OrderedJson json;
  json["racesSinceLast"] = s.racesSinceLast;
  // Whole tenths, rounded down: a restart may lengthen the wait by a blink,
  // never shorten it.
  if (s.lastInterstitialClosed) json["secondsSinceLast"] = std::floor((s.now - *s.lastInterstitialClosed) * 10) / 10;
  else json["secondsSinceLast"] = nullptr;
  try {
    PacingFile().Save(engine::ToCompactJson(json));
  } catch (const engine::FileAccessError& e) {
    if (!s.pacingFailing) engine::Log::Warningf("ads: pacing not kept until its file can be written again: {}", e.what());
    s.pacingFailing = true;
    return;
  }
  s.pacingFailing = false;
}

// Drives the service from the engine's frames.
class AdServiceLoop final : public engine::EngineSubsystem {
 public:
  void SetEngine(std::uint64_t engine) { engine_ = engine; }
  // The game is quitting: the play since the last request counts toward
  // the next advert's wait after the restart too.
  ~AdServiceLoop() override {
    if (S().started && S().engine == engine_) SavePacing();
  }
  void BeginFrame() override { AdService::Advance(engine::Engine::Current().time().unscaledDeltaTime); }

 private:
  std::uint64_t engine_ = 0;
};

// Decides at the end of the latency, so a mode changed in the meantime counts. If a video was
// already available, another success is not announced; a failure is announced even when nothing
// was available before.
void LoadRewarded() {
  After(S().settings.latency, [] {
    const bool available = !LoadProblem();
    if (available == S().rewardedAvailable && available) return;
    S().rewardedAvailable = available;
    S().events.rewardedAvailabilityChanged.Invoke(available);
  });
}

void CardTick(std::uint64_t id);

void Close(std::uint64_t id) {
  State& s = S();
  if (s.showing == Showing::None || s.showId != id) return;
  const Showing was = s.showing;
  s.showing = Showing::None;
  if (s.windowed) AdCard::Hide();
  if (was == Showing::Interstitial) {
    s.lastInterstitialClosed = s.now;
    SavePacing();
    s.events.interstitialClosed.Invoke();
  } else {
    s.events.rewardedClosed.Invoke();
    LoadRewarded();
  }
}

// Gives the reward once per card. `rewardGiven` is set before the events, so a listener that leads
// back here cannot earn it twice.
void FinishVideo(std::uint64_t id) {
  State& s = S();
  if (s.showing != Showing::Rewarded || s.showId != id || s.rewardGiven) return;
  s.rewardGiven = true;
  s.events.rewardedEnded.Invoke();
  s.events.rewardedRewarded.Invoke(Placement{});
}

// Once a second while a card is up: its countdown, and the end of its time.
void CardTick(std::uint64_t id) {
  State& s = S();
  if (s.showing == Showing::None || s.showId != id) return;
  const bool rewarded = s.showing == Showing::Rewarded;
  const double length = rewarded ? s.settings.rewardedDuration : s.settings.interstitialDuration;
  // Worked out from the start time, not by counting ticks, so ticks that come a little late do not
  // add up. The small tolerance below absorbs rounding in the sums.
  const double left = length - (s.now - s.shownAt);
  if (left <= 1e-6) {
    if (rewarded) FinishVideo(id);
    s.closable = true;
    if (!s.windowed) {
      // Nobody to press the close button: the card goes by itself.
      After(0.5, [id] { Close(id); });
      return;
    }
    AdCard::SetCountdown(rewarded ? "Reward earned!" : "", true);
    return;
  }
  // Rounded up, so that a 5 s card starts at "5" and shows "1" through its last second, not "0".
  if (s.windowed)
    AdCard::SetCountdown(rewarded ? fmt::format("Reward in {}", static_cast<int>(std::ceil(left)))
                                  : fmt::format("{}", static_cast<int>(std::ceil(left))),
                         rewarded);
  // The last wait is cut to what is left: with 0.9 s to go the next tick comes after 0.9 s, not 1,
  // and the card ends on time.
  After(std::min(1.0, left), [id] { CardTick(id); });
}

// A phone would open the advertised game's store page here; this one
// says so for a moment and keeps the player where they are.
void ShowStoreNote(bool onBanner) {
  State& s = S();
  if (!s.windowed) return;
  const std::uint64_t id = ++s.noteId;
  AdCard::ShowStoreNote(onBanner, true);
  After(AdService::storeNoteSeconds, [id, onBanner] {
    if (S().noteId == id) AdCard::ShowStoreNote(onBanner, false);
  });
}

// Puts up a card; callers check first that none is showing. The new id must be set before the
// first CardTick, which runs at once so that the countdown is there from the start.
void Present(Showing kind) {
  State& s = S();
  s.showing = kind;
  s.showId++;
  s.shownAt = s.now;
  s.rewardGiven = false;
  // A rewarded video may be left before its end (without the reward).
  s.closable = kind == Showing::Rewarded;
  const std::uint64_t id = s.showId;
  if (s.windowed) AdCard::Show(kind == Showing::Rewarded ? AdCard::Kind::Rewarded : AdCard::Kind::Interstitial);
  CardTick(id);
}

}  // namespace

const char* ToString(Mode mode) {
  switch (mode) {
    case Mode::Fill: return "fill";
    case Mode::Fail: return "fail";
    case Mode::None: return "none";
  }
  return "fill";
}

// Compares with ToString's texts, so the names are written in one place. The match is exact, and
// `out` is left alone when it fails.
bool ParseMode(const std::string& text, Mode& out) {
  for (Mode m : {Mode::Fill, Mode::Fail, Mode::None})
    if (text == ToString(m)) {
      out = m;
      return true;
    }
  return false;
}

std::string AdError::ToString() const { return fmt::format("code {}: {}", code, description); }

void AdService::Init() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (e) e->Subsystem<AdServiceLoop>().SetEngine(e->Id());
  // A new engine is a new run of the game (tests make several in one
  // process): nothing of the last one may answer into it.
  if (S().started && e && S().engine != e->Id()) {
    const Settings settings = S().settings;
    const bool windowed = S().windowed;
    AdCard::Discard();
    S() = State{};
    S().settings = settings;
    S().windowed = windowed;
  }
  State& s = S();
  if (s.started) return;
  s.started = true;
  s.engine = e ? e->Id() : 0;
  LoadPacing();
  Keep("init");
  After(s.settings.latency, [] {
    S().initialized = true;
    attribution::AttributionService::NotifyAdServiceInitialized();
    LoadRewarded();
  });
}

bool AdService::IsInitialized() { return S().initialized; }
Settings& AdService::Config() { return S().settings; }
Notifications& AdService::Events() { return S().events; }

void AdService::ValidateIntegration() { Keep("validateIntegration"); }

void AdService::ShouldTrackNetworkState(bool track) {
  engine::OrderedJson line;
  line["event"] = "trackNetworkState";
  line["track"] = track;
  S().log.Keep(std::move(line));
}

void AdService::LoadBanner(BannerSize, BannerPosition) {
  Keep("loadBanner", "banner");
  After(S().settings.latency, [] {
    if (auto problem = LoadProblem()) {
      S().bannerLoaded = false;
      S().events.bannerLoadFailed.Invoke(*problem);
      return;
    }
    S().bannerLoaded = true;
    S().events.bannerLoaded.Invoke();
  });
}

// May come before the banner has loaded: the wish is remembered, and Advance shows the strip once
// the load succeeds.
void AdService::DisplayBanner() {
  Keep("displayBanner", "banner");
  S().bannerWanted = true;
  if (S().windowed && S().bannerLoaded) AdCard::ShowBanner(true);
}

void AdService::HideBanner() {
  Keep("hideBanner", "banner");
  S().bannerWanted = false;
  if (S().windowed) AdCard::ShowBanner(false);
}

bool AdService::IsBannerShown() { return S().bannerLoaded && S().bannerWanted; }

void AdService::LoadInterstitial() {
  State& s = S();
  Keep("loadInterstitial", "interstitial");
  // Asked again while a load is on its way: that load's answer serves both,
  // and it is still the race that was asked for.
  if (s.interstitialLoading) return;
  s.interstitialLoading = true;
  ++s.racesSinceLast;
  SavePacing();
  std::optional<AdError> problem = LoadProblem();
  if (!problem && s.racesSinceLast < s.settings.racesBetween)
    problem = AdError{errors::kCapped, fmt::format("Capped: one interstitial in {} races at most", s.settings.racesBetween)};
  if (!problem && s.lastInterstitialClosed && s.now - *s.lastInterstitialClosed < s.settings.minSecondsBetween)
    problem = AdError{errors::kCapped, fmt::format("Capped: less than {:.0f} s since the last interstitial",
                                                   s.settings.minSecondsBetween)};
  After(s.settings.latency, [problem] {
    S().interstitialLoading = false;
    if (problem) {
      S().interstitialReady = false;
      S().events.interstitialLoadFailed.Invoke(*problem);
      return;
    }
    S().interstitialReady = true;
    S().events.interstitialReady.Invoke();
  });
}

bool AdService::IsInterstitialReady() { return S().interstitialReady; }

void AdService::ShowInterstitial() {
  State& s = S();
  Keep("showInterstitial", "interstitial");
  if (!s.interstitialReady || s.showing != Showing::None) {
    const AdError error{errors::kNotReady, s.showing != Showing::None ? "Another ad is showing" : "No interstitial is ready"};
    After(0, [error] { S().events.interstitialShowFailed.Invoke(error); });
    return;
  }
  s.interstitialReady = false;
  // Counted from here: a player who quits during the advert has seen it.
  s.racesSinceLast = 0;
  s.lastInterstitialClosed = s.now;
  SavePacing();
  Present(Showing::Interstitial);
  After(0, [] { S().events.interstitialOpened.Invoke(); });
}

bool AdService::IsRewardedVideoAvailable() { return S().rewardedAvailable; }

void AdService::ShowRewardedVideo() {
  Keep("showRewardedVideo", "rewarded");
  After(S().settings.latency, [] {
    State& s = S();
    if (!s.rewardedAvailable || s.showing != Showing::None) {
      AdError error = LoadProblem().value_or(AdError{errors::kNotReady, "No rewarded video is ready"});
      if (s.showing != Showing::None) error = {errors::kNotReady, "Another ad is showing"};
      s.events.rewardedShowFailed.Invoke(error);
      return;
    }
    s.rewardedAvailable = false;
    Present(Showing::Rewarded);
    s.events.rewardedAvailabilityChanged.Invoke(false);
    s.events.rewardedOpened.Invoke();
    s.events.rewardedStarted.Invoke();
  });
}

void AdService::OnPause(bool paused) {
  engine::OrderedJson line;
  line["event"] = "pause";
  line["paused"] = paused;
  S().log.Keep(std::move(line));
  // A phone may end a game in the background without a word.
  if (paused && S().started) SavePacing();
  S().paused = paused;
}

bool AdService::IsShowingAd() { return S().showing != Showing::None; }

void AdService::CloseAd() { Close(S().showId); }

// `closable` keeps its last value after a card has closed, so it means something only while one is
// showing.
bool AdService::CanCloseAd() { return IsShowingAd() && S().closable; }

bool AdService::OnBackPressed() {
  if (!IsShowingAd()) return false;
  if (S().closable) CloseAd();
  return true;
}

void AdService::ClickAd() {
  State& s = S();
  if (s.showing == Showing::None) return;
  const bool rewarded = s.showing == Showing::Rewarded;
  Keep("click", rewarded ? "rewarded" : "interstitial");
  ShowStoreNote(false);
  if (rewarded) s.events.rewardedClicked.Invoke(Placement{});
  else s.events.interstitialClicked.Invoke();
}

void AdService::ClickBanner() {
  if (!IsBannerShown()) return;
  Keep("click", "banner");
  ShowStoreNote(true);
  S().events.bannerClicked.Invoke();
}

void AdService::SetWindowed(bool windowed) { S().windowed = windowed; }
bool AdService::IsWindowed() { return S().windowed; }

double AdService::Now() { return S().now; }

// Returns early when paused, so due callbacks wait as well. A negative step counts as zero: the
// clock does not run backwards.
void AdService::Advance(double seconds) {
  State& s = S();
  // A game in the background plays no video and counts no time toward pacing.
  if (s.paused) return;
  s.now += std::max(0.0, seconds);
  // Searches again after each callback, because a callback may queue more; those already due run
  // in this same call.
  for (;;) {
    auto due = std::min_element(s.pending.begin(), s.pending.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == s.pending.end() || due->due > s.now + 1e-9) break;
    // Moved out and erased before it runs: a callback that queues another can reallocate the
    // vector and would destroy itself while running.
    std::function<void()> run = std::move(due->run);
    s.pending.erase(due);
    run();
  }
  // Run after the callbacks, so the drawing follows what they changed, including a banner that has
  // just loaded.
  if (s.windowed) AdCard::Keep(s.showing != Showing::None, IsBannerShown());
}

std::filesystem::path AdService::QueueFile() { return S().log.File(); }
std::filesystem::path AdService::PacingFile() { return engine::PersistentData::Directory() / pacingFileName; }
void AdService::SetClock(std::function<std::int64_t()> clock) { S().log.SetClock(std::move(clock)); }

void AdService::ResetForTests() {
  AdCard::Discard();
  S() = State{};
}

}  // namespace sdk::ads
