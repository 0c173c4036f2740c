#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Stats.h"
#include "game/session/Session.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/audio/Audio.h"
#include "engine/persist/DataDirectoryLock.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "game/foundations/views/Random.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/ReplaySystem.h"
#include "game/session/ReplayRun.h"
#include "game/settings/Settings.h"
#include "game/standing/DebugView.h"
#include "sdk/ads/AdService.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string FindContent(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  // Next to the executable first (an installed game), then the source tree
  // the game was built from.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "content", exe.parent_path().parent_path().parent_path() / "content"})
      if (fs::exists(p / "build.json")) return p.string();
  }
  return RACER_SOURCE_CONTENT_DIR;
}

int CheckContent(const std::string& root, bool record) {
  int errors = 0;
  if (!record) {
    errors = engine::content::CheckAll(root, std::cout);
  } else if (const std::filesystem::path file = engine::content::BuildRecord(); file.empty()) {
    std::fprintf(stderr, "racer: this program cannot name itself, so a pass cannot be noted beside it\n");
    return 1;
  } else {
    try {
      errors = engine::content::CheckAndRecord(root, std::cout, file);
    } catch (const engine::FileAccessError& e) {
      std::fprintf(stderr, "racer: the content passed, but the pass is not noted: %s\n", e.what());
      return 1;
    }
  }
  if (errors == 0) std::printf("content ok: %s\n", root.c_str());
  else std::printf("%d content error%s\n", errors, errors == 1 ? "" : "s");
  return errors == 0 ? 0 : 1;
}

// Where a start remembers content that this build found free of errors.
std::filesystem::path CheckRecord() { return engine::PersistentData::Directory() / "content-check.json"; }

// Broken content stops the game with the reasons instead of an empty level,
// so a start checks all of it, which takes a tenth of a second or more; a
// start on content this build passed before reads only what it plays. What
// a check loaded is what the game then plays on. `pass` is what to remember
// once the data folder is the game's.
bool ContentIsPlayable(const std::string& root, std::string& pass) {
  std::ostringstream report;
  const engine::content::StartCheck check =
      engine::content::CheckForStart(root, report, CheckRecord(), engine::content::BuildRecord());
  pass = check.pass;
  if (check.errors == 0) return true;
  std::fprintf(stderr, "%sracer: the content in %s has %d error%s (listed above); not starting\n", report.str().c_str(),
               root.c_str(), check.errors, check.errors == 1 ? "" : "s");
  return false;
}

// The verdict on a replayed race: the race line, then either the match or
// every difference (exit 5).
int ReportReplay(const std::string& file, const Replay& recorded, const ReplayVerdict& verdict) {
  std::printf("replay: %s\n", verdict.Line(recorded).c_str());
  if (verdict.Matches()) {
    std::printf("replay matches the recording: %s, %s\n", RaceLineBody(recorded.line).c_str(),
                FormatSeconds(recorded.FinishSeconds()).c_str());
    return 0;
  }
  std::printf("replay does not match the recording %s:\n", file.c_str());
  for (const std::string& m : verdict.mismatches) std::printf("  %s\n", m.c_str());
  return 5;
}

// How long the watched replay's finish stays up before the window closes.
constexpr float kReplayFinishSeconds = 3.0f;

// How long the autopilot leaves a screen up in a window once it has settled
// (the unlock bar filled): time to read the place and see the picture.
constexpr float kWatchedScreenSeconds = 1.5f;

}  // namespace

// The windowed game between two iterations of the main loop. The step owns
// it, and it owns everything it uses: in a browser the loop outlives Run.
struct WindowedRun {
  Options options;
  std::unique_ptr<engine::Engine> owned;  // before the game, which it outlives
  std::unique_ptr<Session> game;
  engine::Engine& engine;
  engine::RenderSystem& render;
  Autopilot pilot;
  std::unique_ptr<engine::FramePacer> pacer;  // none while rendering a fixed number of frames
  // A watched replay: its private data folder, the recording, and the game
  // time its finish came at.
  std::unique_ptr<engine::TemporaryDataDirectory> replayData;
  std::optional<Replay> replay;
  double replayOverAt = -1.0;
  int frame = 0;
  int exitCode = 0;
  WindowedRun(const Options& o, std::unique_ptr<engine::Engine> e, std::unique_ptr<Session> g)
      : options(o), owned(std::move(e)), game(std::move(g)), engine(*owned),
        render(owned->Subsystem<engine::RenderSystem>()) {}
  bool Step();  // one frame; false when the game is over
};

int Run(const Options& o) {
  if (!o.statsMerge.empty()) {
    if (!o.dataDir.empty()) engine::PersistentData::SetDirectory(o.dataDir);
    return MergeStats(o);
  }
  std::string content = FindContent(o);
  if (o.checkContent) return CheckContent(content, o.recordCheck);
  if (!o.dataDir.empty()) engine::PersistentData::SetDirectory(o.dataDir);
  std::string pass;
  if (!ContentIsPlayable(content, pass)) return 1;
  if (o.stats > 0) return RunStats(o, content);

  std::optional<Replay> replay;
  std::unique_ptr<engine::TemporaryDataDirectory> replayData;
  if (!o.replay.empty()) {
    try {
      replay = ReplayStore::ReadFile(o.replay);
    } catch (const ReplayError& e) {
      std::fprintf(stderr, "racer: %s\n", e.what());
      return 1;
    }
    if (auto refusal = ReplayRefusal(*replay, content)) {
      std::fprintf(stderr, "racer: %s: %s\n", o.replay.c_str(), refusal->c_str());
      return 1;
    }
    if (o.headless) return ReportReplay(o.replay, *replay, ReplayHeadless(content, *replay));
    // Watched in the window: a game of its own, away from the player's
    // save and recordings.
    replayData = std::make_unique<engine::TemporaryDataDirectory>();
    Orbek::Random::Random::SetGlobalSeed(0);
    StartAtStage(replay->stage);
  }

  // Before anything reads or writes the save, and held until the game ends.
  long holder = 0;
  std::unique_ptr<engine::DataDirectoryLock> lock =
      engine::DataDirectoryLock::TryAcquire(engine::PersistentData::Directory(), holder);
  if (!lock && !replay) {
    std::fprintf(stderr, "racer: the game is already running with the data folder %s%s; close it first, or start "
                 "this one with another --data-dir\n",
                 engine::PersistentData::Directory().c_str(),
                 holder > 0 ? (" (process " + std::to_string(holder) + ")").c_str() : "");
    return 4;
  }
  if (lock->ReadOnly())
    engine::Log::Warningf("The data folder takes no files ({}): playing on without saving", lock->Problem());
  else if (!pass.empty() && !replay) {
    try {
      engine::content::RememberPass(CheckRecord(), pass);
    } catch (const engine::FileAccessError& e) {
      engine::Log::Warningf("The content check is not remembered: {}", e.what());
    }
  }

  if (o.seed && !replay) Orbek::Random::Random::SetGlobalSeed(*o.seed);
  if (o.level && !replay) StartAtStage(*o.level);

  auto owned = std::make_unique<engine::Engine>();
  engine::Engine& engine = *owned;
  engine::Input::SetScreenSize(o.width, o.height);
  if (o.mute) engine::Audio::SetMuted(true);
  DebugView::EnableInRelease(o.tuning);

  bool headless = o.headless;
  engine::RenderSystem* render = nullptr;
  if (!headless) {
    render = &engine.Subsystem<engine::RenderSystem>();
    engine::WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    w.title = "Racer";
    // Any wider and the portrait game sits between bars.
    w.maxAspect = 3.0f / 4.0f;
    w.vsync = o.fps.value_or(60) > 0;
    // A window was asked for: races played headless instead would not be
    // what the player wanted, and an exit code of 0 would say they were.
    if (!render->Open(w)) {
      std::fprintf(stderr, "racer: cannot open a %dx%d window (%s); try a smaller --window, or --headless\n", o.width,
                   o.height, render->LastError().c_str());
      return 1;
    }
  }
  sdk::ads::ParseMode(o.ads, sdk::ads::AdService::Config().mode);
  sdk::ads::AdService::SetWindowed(!headless);
  auto session = std::make_unique<Session>(engine, content);
  Session& game = *session;
  if (o.renderScale)
    Settings::OverrideRenderScale(*o.renderScale > 0 ? engine::RenderScale::Fixed(*o.renderScale) : engine::RenderScale::Auto());
  // A picture to look at: the scene at full resolution, whatever the machine
  // managed while drawing the frames before it.
  else if (!o.screenshot.empty()) Settings::OverrideRenderScale(engine::RenderScale::Fixed(1.0f));
  game.onRaceFinished = [](const RaceResult& r) {
    std::printf("%s\n", Session::Describe(r).c_str());
    std::fflush(stdout);
  };
  if (!headless) {
    // The browser's page shows these; on the desktop they say what is on screen.
    game.onLevelLoaded = [](const std::string& level, int stage) {
      std::printf("level %s loaded at stage %d\n", level.c_str(), stage);
      std::fflush(stdout);
    };
    game.onRaceStarted = [](const std::string& level, int) {
      std::printf("race started: %s\n", level.c_str());
      std::fflush(stdout);
    };
  }
  if (replay) game.Replays().Play(*replay);
  game.Start();

  if (headless) {
    int target = o.races > 0 ? o.races : 3;
    auto start = std::chrono::steady_clock::now();
    bool finished = game.PlayHeadless(target);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("simulated %.1f s in %.2f s\n", engine.time().unscaledTime, wall);
    return finished ? 0 : 3;
  }

  // In the window: wall-clock frames, one loop iteration at a time (the
  // browser calls the step from its animation-frame callback); the
  // screenshot mode renders a fixed count.
  // A muted run opens no sound device at all: nothing would be heard, and a
  // machine without one would only print the sound library's complaints.
  if (!o.screenshot.empty()) engine.SetFixedFrameTime(1.0f / 60.0f);
  else if (!o.mute) engine.Subsystem<engine::Platform>().OpenAudio(engine.Subsystem<engine::AudioSystem>());
  // Drawn frames come between physics steps: show the bodies in between.
  engine.Subsystem<engine::PhysicsWorld>().SetInterpolation(true);
  auto run = std::make_shared<WindowedRun>(o, std::move(owned), std::move(session));
  run->replay = std::move(replay);
  run->replayData = std::move(replayData);
  // Someone watches a window: each screen stays up long enough to be seen.
  run->pilot.SetScreenDwell(kWatchedScreenSeconds);
  if (o.screenshot.empty()) {
    const auto& window = render->GetWindow();
    run->pacer = std::make_unique<engine::FramePacer>(engine::FramePacing{
        .fps = o.fps.value_or(60), .alwaysCap = o.fps.has_value(), .vsync = window->VsyncRequested(),
        .refreshHz = window->RefreshRate()});
  }
  engine::MainLoop::Run([run] { return run->Step(); }, run->pacer.get(), &run->engine.Subsystem<engine::Platform>());
  return run->exitCode;
}

bool WindowedRun::Step() {
  if (options.autopilot) pilot.Step();
  ReplaySystem& replays = game->Replays();
  // A watched replay runs each frame of its level with the recorded time;
  // paused, the game waits on the wall clock without using any.
  std::optional<float> recorded;
  if (replay && engine.time().timeScale > 0.0f) recorded = replays.NextFrame();
  if (recorded) engine.Frame(*recorded);
  else engine.Frame();
  ++frame;
  if (replay && replays.PlaybackOver()) {
    if (replayOverAt < 0) replayOverAt = engine.time().unscaledTime;
    if (engine.time().unscaledTime - replayOverAt >= kReplayFinishSeconds || !options.screenshot.empty()) {
      exitCode = ReportReplay(options.replay, *replay, {replays.Played(), CompareReplay(*replay, replays.Played())});
      return false;
    }
  }
  if (!options.screenshot.empty() && frame >= options.frames) {
    if (!render.Screenshot(options.screenshot)) {
      exitCode = 1;
      return false;
    }
    std::printf("wrote %s after %d frames\n", options.screenshot.c_str(), frame);
    return false;
  }
  if (options.races > 0 && static_cast<int>(game->Results().size()) >= options.races) return false;
  return !engine.Subsystem<engine::Platform>().QuitRequested();
}

}  // namespace app
