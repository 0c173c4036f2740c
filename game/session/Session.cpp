#include "game/session/Session.h"

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/WalletSystem.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LevelSystem.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/VehicleKind.h"
#include "game/replay/Ghost.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/ReplaySystem.h"
#include "game/settings/Settings.h"
#include "game/sound/GameSounds.h"
#include "game/track/PlayerReachedFinish.h"

Session::Session(engine::Engine& engine, const std::string& contentRoot) : engine_(engine) {
  engine::content::Install(engine_, contentRoot);
  // After the physics world in the loop: each step's check sees the step done.
  engine_.Subsystem<engine::PhysicsWorld>();
  replays_ = &engine_.Subsystem<ReplaySystem>();
  contentVersion_ = ContentVersion(contentRoot);
  replays_->Attach(engine_, contentVersion_);
  replays_->onRecorded = [](const Replay& r) { ReplayStore::Keep(r); };
  engine_.Subsystem<engine::UiSystem>().clickSound = "click";
  GameSounds::RegisterAll();
  Settings::Apply();
  // Every main-scene load brings a new bus; listen on each.
  engine_.sceneLoaded.Add([this](engine::Scene, engine::LoadSceneMode mode) {
    if (mode != engine::LoadSceneMode::Single) return;
    EventBus::Subscribe<PlayerReachedFinish>([this](PlayerReachedFinish& m) { Finished(m.place); });
    EventBus::Subscribe<LevelLoaded>([this](LevelLoaded& m) {
      walletsAtLevelStart_ = WalletTotal();
      WatchVehicles();
      SummonGhost(m.levelName);
      if (onLevelLoaded) onLevelLoaded(m.levelName, m.stage);
    });
    EventBus::Subscribe<LevelStarted>([this](LevelStarted& m) {
      if (onRaceStarted) onRaceStarted(m.levelName, m.stage);
    });
  });
}

void Session::Start() { engine_.LoadScene(0); }

void Session::SummonGhost(const std::string& level) {
  // A replay plays in a data folder of its own, which has no best runs;
  // and the player may have switched the ghost off.
  if (replays_->Playing() || !Settings::Current().ghost) return;
  if (std::optional<Replay> best = ReplayStore::Best(level, contentVersion_))
    Ghost::Spawn(engine_, std::make_shared<const Replay>(std::move(*best)));
}

void Session::WatchVehicles() {
  vehicles_.clear();
  auto* controller = engine_.FindObjectOfType<PlayerController>();
  Player* human = controller ? controller->GetComponent<Player>() : nullptr;
  if (!human) return;
  auto note = [this](const Vehicle* v) {
    if (!v) return;
    // A gate of the kind already driven swaps nothing the player would name.
    const std::string kind = KindName(*v);
    const auto last = vehicles_.rfind('>');
    // Only the part after the last '>' is compared, so after "Car>Flyer" another Flyer adds
    // nothing, while a Car makes it "Car>Flyer>Car".
    if (vehicles_.substr(last == std::string::npos ? 0 : last + 1) == kind) return;
    vehicles_ += (vehicles_.empty() ? "" : ">") + kind;
  };
  // The vehicle the race begins with is noted by hand, then the same function listens for the
  // switches.
  note(human->CurrentVehicle());
  human->OnSwitched.Add(note);
}

void Session::Finished(int place) {
  RaceResult r;
  r.number = static_cast<int>(results_.size()) + 1;
  r.place = place;
  r.level = engine_.ActiveScene().name();
  if (auto* levels = engine_.FindObjectOfType<LevelSystem>()) {
    if (levels->CurrentScene().IsValid()) r.level = levels->CurrentScene().name();
  }
  r.racers = static_cast<int>(engine_.FindObjectsOfType<Player>().size());
  if (engine_.FindObjectOfType<SaveGameSystem>()) r.stageAfter = SaveGameSystem::Data().currentStage;
  r.coins = static_cast<int>(WalletTotal() - walletsAtLevelStart_);
  r.vehicles = vehicles_;
  results_.push_back(r);
  replays_->Finished(r.place, r.racers, Describe(r));
  if (onRaceFinished) onRaceFinished(r);
}

long long Session::WalletTotal() {
  auto* system = engine::FindObjectOfType<WalletSystem>();
  if (!system || !system->Wallets()) return 0;
  long long total = 0;
  for (const auto& currency : system->currencies) total += (*system->Wallets())[currency].Balance();
  return total;
}

// `races` is compared with the results of the whole session, so with two already recorded a call
// with 3 plays one more. The pilot steps before the frame so that its pointer events are there for
// that frame to read.
bool Session::PlayHeadless(int races, double maxGameSecondsPerRace) {
  engine_.SetFixedFrameTime(engine_.time().fixedDeltaTime);
  double raceStart = engine_.time().unscaledTime;
  std::size_t seen = results_.size();
  while (static_cast<int>(results_.size()) < races) {
    pilot_.Step();
    engine_.Frame();
    if (results_.size() != seen) {
      seen = results_.size();
      // The limit counts from the last finish, so the screens between two races use up part of it.
      raceStart = engine_.time().unscaledTime;
    }
    if (engine_.time().unscaledTime - raceStart > maxGameSecondsPerRace) {
      engine::Log::Errorf("race {} did not finish within {:.0f} game seconds; the autopilot is stuck",
                          results_.size() + 1, maxGameSecondsPerRace);
      return false;
    }
  }
  return true;
}

std::string Session::Describe(const RaceResult& r) {
  static const char* suffix[] = {"st", "nd", "rd"};
  int shown = r.place + 1;
  const char* s = (r.place >= 0 && r.place < 3) ? suffix[r.place] : "th";
  std::string line = fmt::format("race {}: {} finished {}{} of {}, stage now {}, coins +{}", r.number, r.level, shown,
                                 s, r.racers, r.stageAfter, r.coins);
  if (!r.vehicles.empty()) line += ", vehicles " + r.vehicles;
  return line;
}

void StartAtStage(int stage) {
  // Read as a start reads it, so a damaged save is kept aside and the
  // wallets come from the backup, never overwritten with a fresh record.
  SaveFileData data = SaveGameSystem::ReadRecord();
  data.currentStage = stage;
  SaveGameSystem::WriteRecord(data);
}
