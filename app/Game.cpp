#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/persist/PersistentData.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/foundations/views/Random.h"
#include "game/levels/LevelSystem.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/race/Player.h"
#include "game/track/PlayerReachedFinish.h"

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

// --level: the save is the one place the stage lives, so starting at a stage
// writes it there (keeping the wallets) before the game reads it.
void StartAtStage(int stage) {
  bool dev = engine::Application::IsDevelopmentBuild();
  std::string path = dev ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath();
  auto read = Persistent::ReadSaveFile(path, !dev);
  SaveFileData data = read.record ? *read.record : SaveFileData{};
  data.currentStage = stage;
  if (dev) Persistent::SaveJson(data, path);
  else Persistent::SaveBin(data, path);
}

// Watches races end, across main-scene reloads (each one brings a new bus).
class RaceLog {
 public:
  explicit RaceLog(engine::Engine& e) {
    e.sceneLoaded.Add([this](engine::Scene s, engine::LoadSceneMode mode) {
      if (mode != engine::LoadSceneMode::Single) return;
      EventBus::Subscribe<PlayerReachedFinish>([this](PlayerReachedFinish& m) { Finished(m); });
    });
  }
  int Finished() const { return finished_; }

 private:
  void Finished(PlayerReachedFinish& m) {
    ++finished_;
    std::string level = engine::Engine::Current().ActiveScene().name();
    int racers = 0;
    try {
      level = Singleton<LevelSystem>::Instance().CurrentScene().name();
    } catch (const std::exception&) {
    }
    racers = static_cast<int>(engine::FindObjectsOfType<Player>().size());
    int stage = SaveGameSystem::Data().currentStage;
    std::printf("race %d: %s, place %d of %d, stage now %d\n", finished_, level.c_str(), m.place + 1, racers, stage);
    std::fflush(stdout);
  }
  int finished_ = 0;
};

int CheckContent(const std::string& root) {
  int errors = engine::content::CheckAll(root, std::cout);
  if (errors == 0) std::printf("content ok: %s\n", root.c_str());
  else std::printf("%d content error%s\n", errors, errors == 1 ? "" : "s");
  return errors == 0 ? 0 : 1;
}

}  // namespace

int Run(const Options& o) {
  std::string content = FindContent(o);
  if (o.checkContent) return CheckContent(content);

  if (o.seed) Orbek::Random::Random::SetGlobalSeed(*o.seed);
  if (!o.dataDir.empty()) engine::PersistentData::SetDirectory(o.dataDir);
  if (o.level) StartAtStage(*o.level);

  engine::Engine engine;
  engine::content::Install(engine, content);
  engine::Input::SetScreenSize(o.width, o.height);

  bool headless = o.headless;
  engine::RenderSystem* render = nullptr;
  if (!headless) {
    render = &engine.Subsystem<engine::RenderSystem>();
    engine::WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    if (!render->Open(w)) {
      std::fprintf(stderr, "racer: no window (%s); playing headless instead\n", render->LastError().c_str());
      headless = true;
    }
  }
  engine.Subsystem<engine::UiSystem>();
  RaceLog races(engine);
  engine.LoadScene(0);

  if (headless) {
    // Fixed frames of one physics step each: the fastest faithful pace.
    engine.SetFixedFrameTime(engine.time().fixedDeltaTime);
    int target = o.races > 0 ? o.races : 3;
    Autopilot pilot;
    auto start = std::chrono::steady_clock::now();
    const double maxGameSeconds = 600.0 * target;  // a race that never ends is a bug, not a hang
    while (races.Finished() < target) {
      pilot.Step();
      engine.Frame();
      if (engine.time().unscaledTime > maxGameSeconds) {
        std::fprintf(stderr, "racer: %d of %d races finished after %.0f game seconds; the autopilot is stuck\n",
                     races.Finished(), target, engine.time().unscaledTime);
        return 3;
      }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("simulated %.1f s in %.2f s\n", engine.time().unscaledTime, wall);
    return 0;
  }

  // In the window: wall-clock frames; the screenshot mode renders a fixed count.
  if (!o.screenshot.empty()) engine.SetFixedFrameTime(1.0f / 60.0f);
  int frame = 0;
  while (!render->QuitRequested()) {
    engine.Frame();
    ++frame;
    if (!o.screenshot.empty() && frame >= o.frames) {
      if (!render->Screenshot(o.screenshot)) return 1;
      std::printf("wrote %s after %d frames\n", o.screenshot.c_str(), frame);
      return 0;
    }
    if (o.races > 0 && races.Finished() >= o.races) break;
  }
  return 0;
}

}  // namespace app
