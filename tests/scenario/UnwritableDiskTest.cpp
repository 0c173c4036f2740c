// The real game on its real content when the disk refuses to take the save
// and the event queues: it plays on, says so once per file, and the last
// good save stays as it was. Root ignores a read-only folder's permissions,
// so the refusals come from the fault-injecting file layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persist/FaultInjection.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/views/Random.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/session/Session.h"
#include "sdk/analytics/AnalyticsService.h"

namespace {

using Call = engine::FaultInjection::Call;

struct Refusal {
  Call call;
  int error;
};

struct Case {
  const char* what;
  std::vector<Refusal> refusals;
  bool queuesRefused;  // appends are not synced: a failing sync leaves them be
};

int LinesWith(const engine::Log::Capture& log, const std::string& text) {
  int n = 0;
  for (const engine::LogLine& l : log.Lines()) n += l.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

std::string Warnings(const engine::Log::Capture& log) {
  std::string out;
  for (const engine::LogLine& l : log.Lines())
    if (l.level != engine::LogLevel::Info) out += l.text + "\n";
  return out;
}

TEST(UnwritableDisk, TheGamePlaysOnWarnsOnceAndKeepsTheLastGoodSave) {
  const std::vector<Case> cases = {
      {"a read-only folder",
       {{Call::Open, EROFS}, {Call::Rename, EROFS}, {Call::Link, EROFS}, {Call::Unlink, EROFS},
        {Call::MakeDirectory, EROFS}},
       true},
      {"a full disk", {{Call::Write, ENOSPC}}, true},
      {"a disk that fails to sync", {{Call::Sync, EIO}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::TemporaryDataDirectory data;
    sdk::analytics::AnalyticsService::ResetForTests();
    // Won or lost, every race ends in a save (the wallets, and on a win the
    // stage): nothing below depends on how the races go.
    Orbek::Random::Random::SetGlobalSeed(3);
    const SaveFileData lastGood{1, std::vector<std::int32_t>{7}};
    SaveGameSystem::WriteRecord(lastGood);

    engine::FaultInjection faults;
    for (const Refusal& r : c.refusals) faults.Fail(r.call, r.error);
    engine::Log::Capture log;
    std::vector<RaceResult> results;
    {
      engine::Engine engine;
      engine::Input::SetScreenSize(540, 960);
      Session game(engine, RACER_SOURCE_CONTENT_DIR);
      game.Start();
      EXPECT_TRUE(game.PlayHeadless(2, 300.0));
      results = game.Results();
    }
    ASSERT_EQ(results.size(), 2u);
    // The file stays behind, but the session keeps its progress: a win
    // moves the stage on in memory, and the next race plays its level.
    EXPECT_EQ(results[0].level, "Track02");
    const int stage = results[0].place == 0 ? 2 : 1;
    EXPECT_EQ(results[0].stageAfter, stage);
    EXPECT_EQ(results[1].level, stage == 2 ? "Track03" : "Track02");
    EXPECT_EQ(LinesWith(log, "Progress could not be saved"), 1) << Warnings(log);
    EXPECT_EQ(LinesWith(log, "Backup not written"), 0) << Warnings(log);
    EXPECT_EQ(LinesWith(log, "analytics: events are not kept"), c.queuesRefused ? 1 : 0) << Warnings(log);
    faults.StopFailing();
    EXPECT_EQ(SaveGameSystem::ReadRecord(), lastGood);
    Orbek::Random::Random::ClearGlobalSeed();
    sdk::analytics::AnalyticsService::ResetForTests();
  }
}

// A damaged save whose folder refuses the rename that would keep it aside:
// the game plays from the backup and never writes over the damaged file.
TEST(UnwritableDisk, ADamagedSaveThatCannotBeMovedAsideIsNotOverwritten) {
  for (bool dev : {true, false}) {
    SCOPED_TRACE(dev ? "development build" : "release build");
    engine::Application::SetDevelopmentBuild(dev);
    engine::TemporaryDataDirectory data;
    const std::string own = dev ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath();
    const SaveFileData backup{4, std::vector<std::int32_t>{12}};
    if (dev) Persistent::SaveJson(backup, own + ".bak");
    else Persistent::SaveBin(backup, own + ".bak");
    const std::string damaged = "{\"currentStage\":9,\"walletData\":[";
    engine::FileAccess::WriteAtomically(own, damaged);

    engine::FaultInjection faults;
    faults.Fail(Call::Rename, EACCES, own.substr(own.rfind('/')));
    engine::Log::Capture log;
    {
      engine::Engine eng;
      eng.CreateObject("SaveGame")->AddComponent<SaveGameSystem>();
      eng.RunFrames(1);
      EXPECT_EQ(SaveGameSystem::Data(), backup);
      SaveGameSystem::Data().currentStage = 5;
      SaveGameSystem::Save();
      SaveGameSystem::Save();
    }
    EXPECT_EQ(engine::FileAccess::ReadAll(own), damaged);
    EXPECT_TRUE(log.ContainsText("will not be overwritten"));
    EXPECT_EQ(LinesWith(log, "Progress could not be saved"), 1);

    // Once the folder lets it go, the damaged file is kept aside and the save lands.
    faults.StopFailing();
    {
      engine::Engine eng;
      eng.CreateObject("SaveGame")->AddComponent<SaveGameSystem>();
      eng.RunFrames(1);
      SaveGameSystem::Data().currentStage = 6;
      SaveGameSystem::Save();
    }
    EXPECT_EQ(SaveGameSystem::ReadRecord().currentStage, 6);
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(SaveGameSystem::Directory()))
      kept = kept || engine::FileAccess::ReadAll(e.path()) == damaged;
    EXPECT_TRUE(kept);
    engine::Application::ResetDevelopmentBuild();
  }
}

}  // namespace
