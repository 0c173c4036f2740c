#include "game/session/StatsRace.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/views/Random.h"
#include "game/race/Player.h"
#include "game/race/PlayerController.h"
#include "game/race/VehicleKind.h"
#include "game/replay/ReplaySystem.h"
#include "game/session/Session.h"
#include "game/track/Finish.h"

namespace {

// Frames per race at most, whatever the time scale does: a race slowed to a
// crawl ends too.
constexpr long kMaxFrames = 200000;

// Moves through stages kept in its fields: find the human, find the finish, wait for the start,
// then time the crossings. One Watch serves one race, as nothing here sets these fields back.
class Watch {
 public:
  explicit Watch(engine::Engine& e) : engine_(e) {}

  // Looks at the race after a frame; false once there is nothing more to see.
  bool After(StatsRace& out, const StatsRaceSettings& s) {
    const double now = engine_.time().time;
    if (!human_) {
      if (auto* pc = engine_.FindObjectOfType<PlayerController>()) human_ = pc->GetComponent<Player>();
      if (!human_) return now < s.startWithin;
    }
    if (!finish_) finish_ = engine_.FindObjectOfType<Finish>();
    Player* human = human_.Get();
    if (!human || !finish_) {
      // The level went away under us (a reload before the finish).
      out.error = "the level was left before the race ended";
      return false;
    }
    if (startedAt_ < 0) {
      if (!human->IsPlaying()) {
        if (now >= s.startWithin) {
          out.error = "the race never started";
          return false;
        }
        return true;
      }
      // Race times count from this frame. The number of racers is fixed here too, and is what the
      // crossings are later held against.
      startedAt_ = now;
      out.racers = static_cast<int>(engine_.FindObjectsOfType<Player>().size());
      out.level = human->gameObject().GetScene().name();
    }
    if (Vehicle* v = human->CurrentVehicle()) {
      const std::string kind = KindName(*v);
      if (kind != lastKind_) {
        out.vehicles += (out.vehicles.empty() ? "" : ">") + kind;
        lastKind_ = kind;
      }
    }
    const double raceTime = now - startedAt_;
    const auto& crossed = finish_->Players();
    // seen_ carries over between frames, so a crossing is handled once, and its index in the list
    // is the place. If the list grows from 1 to 3 in one frame, entries 1 and 2 both get this
    // frame's time.
    for (; seen_ < crossed.size(); ++seen_) {
      Player* p = crossed[seen_].Get();
      if (p == human) {
        out.place = static_cast<int>(seen_);
        out.humanTime = raceTime;
      } else if (out.bestRivalTime < 0) {
        out.bestRivalTime = raceTime;
      }
    }
    out.gameSeconds = raceTime;
    // Tested before the cap, so a last racer who crosses in the very frame that passes the cap
    // still counts as finished. That crossing is new this frame, which makes raceTime the slowest
    // time.
    if (static_cast<int>(crossed.size()) >= out.racers) {
      out.slowestTime = raceTime;
      return false;
    }
    if (raceTime > s.capSeconds) {
      out.overCap = true;
      for (Player* p : engine_.FindObjectsOfType<Player>()) {
        // Racers already in the crossing list are left out, which leaves the names and positions
        // of those still driving.
        if (std::find(crossed.begin(), crossed.end(), engine::Ref<Player>(p)) != crossed.end()) continue;
        out.stillOut += fmt::format("{}{} at z {:.0f} of {:.0f}", out.stillOut.empty() ? "" : ", ",
                                    p->gameObject().Name(), p->transform().position().z,
                                    finish_->transform().position().z);
      }
      return false;
    }
    return true;
  }

  bool HumanFinished(const StatsRace& out) const { return out.humanTime >= 0; }

 private:
  engine::Engine& engine_;
  engine::Ref<Player> human_;
  engine::Ref<Finish> finish_;
  double startedAt_ = -1;
  std::size_t seen_ = 0;
  std::string lastKind_;
};

}  // namespace

StatsRace PlayStatsRace(const StatsRaceSettings& s) {
  StatsRace out;
  engine::TemporaryDataDirectory data;
  Orbek::Random::Random::SetGlobalSeed(s.seed);
  try {
    StartAtStage(s.stage);
    engine::Engine engine;
    engine::Input::SetScreenSize(540, 960);
    Session game(engine, s.contentRoot);
    game.Pilot().SetSkill(s.skill);
    // Its folder goes with the race: a recording kept there would be thrown away.
    game.Replays().onRecorded = nullptr;
    // The race line's own count, as the player's wallet saw it.
    game.onRaceFinished = [&out](const RaceResult& r) { out.coins = r.coins; };
    game.Start();
    engine.SetFixedFrameTime(engine.time().fixedDeltaTime);
    Watch watch(engine);
    long frame = 0;
    for (; frame < kMaxFrames; ++frame) {
      // Once the human is across, hands off: the pilot would press on to
      // the next screens while the rivals are still driving.
      if (!watch.HumanFinished(out)) game.Pilot().Step();
      engine.Frame();
      if (!watch.After(out, s)) break;
    }
    if (frame == kMaxFrames) out.overCap = true;
  } catch (const std::exception& e) {
    out.error = e.what();
    if (out.error.empty()) out.error = "an exception without a message";
  } catch (...) {
    out.error = "an exception that is not a std::exception";
  }
  Orbek::Random::Random::ClearGlobalSeed();
  return out;
}
