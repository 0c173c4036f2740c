// The recordings in the data folder: the last race always, each level's
// fastest finish of the content in use, written the safe way; damage is set
// aside with a warning and never stops the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/replay/ReplayStore.h"

namespace {

namespace fs = std::filesystem;

Replay Race(const std::string& level, int finishStep, const std::string& content = "c0ffee") {
  Replay r;
  r.contentVersion = content;
  r.level = level;
  r.racers = 4;
  r.startStep = 10;
  r.finishStep = finishStep;
  r.steps.assign(static_cast<std::size_t>(finishStep) + 1, {0.5f, true});
  r.trace.assign(r.steps.size(), 7);
  r.kinds = {"Car"};
  r.path.assign(static_cast<std::size_t>(finishStep - 10) + 1, {});
  return r;
}

int SetAside(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find(".damaged-") != std::string::npos;
  return n;
}

TEST(ReplayStore, TheLastRaceAndEachLevelsFastestFinishAreKept) {
  engine::TemporaryDataDirectory data;
  const struct Step {
    Replay race;
    int bestFinish;  // what Track01's best finishes at after it
  } steps[] = {
      {Race("Track01", 900), 900},
      {Race("Track01", 1200), 900},              // slower: the best stays
      {Race("Track02", 500), 900},               // another level has its own
      {Race("Track01", 800), 800},               // faster: the new best
      {Race("Track01", 2000, "beef00"), 2000},   // the content changed: the old best no longer counts
  };
  for (const Step& s : steps) {
    ReplayStore::Keep(s.race);
    EXPECT_EQ(DecodeReplay(*engine::FileAccess::ReadAll(ReplayStore::LastPath())), s.race);
    const std::string content = s.race.contentVersion;
    auto best = ReplayStore::Best("Track01", content);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->finishStep, s.bestFinish);
  }
  EXPECT_EQ(ReplayStore::Best("Track02", "c0ffee")->finishStep, 500);
  EXPECT_FALSE(ReplayStore::Best("Track02", "beef00").has_value());
  EXPECT_FALSE(ReplayStore::Best("Track03", "c0ffee").has_value());
}

TEST(ReplayStore, ADamagedBestIsSetAsideAndTheBackupOrNothingUsed) {
  engine::TemporaryDataDirectory data;
  ReplayStore::Keep(Race("Track01", 900));
  ReplayStore::Keep(Race("Track01", 800));  // 900 is now the backup
  const fs::path best = ReplayStore::BestPath("Track01");
  {
    std::ofstream torn(best, std::ios::binary | std::ios::trunc);
    torn << "RACERRPL\x01garbage";
  }
  engine::Log::Capture log;
  auto back = ReplayStore::Best("Track01", "c0ffee");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->finishStep, 900);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_TRUE(log.ContainsText("Track01-best.replay")) << log.Lines()[0].text;
  EXPECT_TRUE(log.ContainsText("damaged")) << log.Lines()[0].text;
  EXPECT_EQ(SetAside(ReplayStore::Directory()), 1);
  // Backup damaged as well: no best, and the next finish is kept.
  {
    std::ofstream torn(best.string() + ".bak", std::ios::binary | std::ios::trunc);
    torn << "x";
  }
  fs::remove(best);
  EXPECT_FALSE(ReplayStore::Best("Track01", "c0ffee").has_value());
  ReplayStore::Keep(Race("Track01", 1500));
  EXPECT_EQ(ReplayStore::Best("Track01", "c0ffee")->finishStep, 1500);
}

TEST(ReplayStore, ARefusingDiskCostsAWarningOnly) {
  engine::TemporaryDataDirectory data;
  // A file where the folder should be: nothing can be written under it.
  fs::create_directories(data.Path());
  { std::ofstream blocker(ReplayStore::Directory()); }
  engine::Log::Capture log;
  ReplayStore::Keep(Race("Track01", 900));
  EXPECT_TRUE(log.ContainsText("replay not kept"));
  EXPECT_FALSE(ReplayStore::Best("Track01", "c0ffee").has_value());
}

}  // namespace
