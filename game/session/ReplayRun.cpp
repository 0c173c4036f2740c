#include "game/session/ReplayRun.h"

#include <fmt/format.h>

#include <memory>

#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/views/Random.h"
#include "game/session/Session.h"

std::string RaceLineBody(const std::string& line) {
  if (line.rfind("race ", 0) == 0) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos) return line.substr(colon + 2);
  }
  return line;
}

std::string ReplayVerdict::Line(const Replay& recorded) const {
  if (!played.finished) return fmt::format("{} not finished", played.level.empty() ? recorded.level : played.level);
  const double seconds = (played.finishStep - played.startStep) * static_cast<double>(recorded.stepSeconds);
  return fmt::format("{} in {}", RaceLineBody(played.line), FormatSeconds(seconds));
}

std::vector<std::string> CompareReplay(const Replay& recorded, const ReplaySystem::Outcome& played) {
  std::vector<std::string> out;
  const auto stepTime = [&](int step) { return FormatSeconds(step * static_cast<double>(recorded.stepSeconds)); };
  if (played.level != recorded.level)
    out.push_back(fmt::format("level: recorded on {}, stage {} loaded {}", recorded.level, recorded.stage,
                              played.level.empty() ? "no level" : played.level));
  if (played.firstDifference >= 0)
    out.push_back(fmt::format("the race parts from the recording at step {} ({} after the level loaded)",
                              played.firstDifference, stepTime(played.firstDifference)));
  if (!played.finished) {
    out.push_back(fmt::format("finish: recorded {} place in {}, but the replay did not finish", recorded.place + 1,
                              FormatSeconds(recorded.FinishSeconds())));
    return out;
  }
  if (played.place != recorded.place)
    out.push_back(fmt::format("place: recorded {} of {}, replayed {} of {}", recorded.place + 1, recorded.racers,
                              played.place + 1, played.racers));
  const int recordedSteps = recorded.finishStep - recorded.startStep;
  const int playedSteps = played.finishStep - played.startStep;
  if (recordedSteps != playedSteps || played.startStep != recorded.startStep)
    out.push_back(fmt::format("finish time: recorded {}, replayed {}", FormatSeconds(recorded.FinishSeconds()),
                              FormatSeconds(playedSteps * static_cast<double>(recorded.stepSeconds))));
  if (RaceLineBody(played.line) != RaceLineBody(recorded.line))
    out.push_back(fmt::format("race line: recorded \"{}\", replayed \"{}\"", RaceLineBody(recorded.line),
                              RaceLineBody(played.line)));
  return out;
}

std::optional<std::string> ReplayRefusal(const Replay& replay, const std::string& contentRoot) {
  const std::string ours = ContentVersion(contentRoot);
  if (replay.contentVersion != ours)
    return fmt::format("it was recorded with content version {}, and this game has content version {}; not played",
                       replay.contentVersion, ours);
  engine::TimeState fresh;
  if (replay.stepSeconds != fresh.fixedDeltaTime)
    return fmt::format("it was recorded with {} s physics steps, and this game steps {} s; not played",
                       replay.stepSeconds, fresh.fixedDeltaTime);
  return std::nullopt;
}

ReplayVerdict ReplayHeadless(const std::string& contentRoot, const Replay& replay) {
  engine::TemporaryDataDirectory data;
  // What happens before the level loads is the same every time.
  Orbek::Random::Random::SetGlobalSeed(0);
  StartAtStage(replay.stage);
  ReplayVerdict verdict;
  {
    engine::Engine engine;
    Session game(engine, contentRoot);
    game.Replays().Play(replay);
    game.Start();
    ReplaySystem& replays = game.Replays();
    const float step = engine.time().fixedDeltaTime;
    // Boot, the main scene and the level's load take a few frames; a level
    // that never comes is given up on after a minute of game time.
    const int maxBootFrames = static_cast<int>(60.0f / step);
    int boot = 0;
    while (!replays.PlaybackOver()) {
      if (std::optional<float> dt = replays.NextFrame()) engine.Frame(*dt);
      else if (!replays.Played().level.empty() || ++boot > maxBootFrames) break;
      else engine.Frame(step);
    }
    verdict.played = replays.Played();
  }
  Orbek::Random::Random::ClearGlobalSeed();
  verdict.mismatches = CompareReplay(replay, verdict.played);
  return verdict;
}
