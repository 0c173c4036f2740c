// Saves stopped at every point by a crash or a power cut. Each scenario is
// run once to count its points (every create, write, sync, rename, unlink,
// folder creation and folder sync); then, for each point and each way of
// stopping there, the files are laid out afresh, the save is stopped at that
// point, and the next start reads the save as the game does. It must find the
// old record or the new one, never a fresh one while a good one existed, and
// a damaged file must still be somewhere in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/persist/FaultInjection.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"

namespace {

namespace fs = std::filesystem;
using engine::FaultInjection;
using PowerCut = FaultInjection::PowerCut;

const SaveFileData kOlder{2, std::vector<std::int32_t>{10, 1}};
const SaveFileData kOld{3, std::vector<std::int32_t>{12, 0}};
const SaveFileData kNew{4, std::vector<std::int32_t>{40, 2}};
const std::string kDamaged = "{\"currentStage\":7,\"walletData\":[";

struct Scenario {
  const char* what;
  std::function<void(const std::string& own)> layOut;  // the files before the save
  std::function<void()> save;                          // what is stopped
  std::optional<SaveFileData> old;                     // nothing: a first save
  SaveFileData expectedNew;
  bool damaged;                                        // a damaged file must survive
};

void Write(const SaveFileData& d, const std::string& path) {
  if (engine::Application::IsDevelopmentBuild()) Persistent::SaveJson(d, path);
  else Persistent::SaveBin(d, path);
}

bool DamagedFileSurvives() {
  if (!fs::exists(SaveGameSystem::Directory())) return false;
  for (const auto& e : fs::directory_iterator(SaveGameSystem::Directory()))
    if (engine::FileAccess::ReadAll(e.path()) == kDamaged) return true;
  return false;
}

std::string Describe(const SaveFileData& d) { return Persistent::DataToJson(d); }

class SaveFaultInjection : public ::testing::TestWithParam<bool> {
 protected:
  SaveFaultInjection() { engine::Application::SetDevelopmentBuild(GetParam()); }
  ~SaveFaultInjection() override { engine::Application::ResetDevelopmentBuild(); }
  static std::string Own() {
    return engine::Application::IsDevelopmentBuild() ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath();
  }
};

INSTANTIATE_TEST_SUITE_P(BuildKinds, SaveFaultInjection, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Development" : "Release"; });

TEST_P(SaveFaultInjection, EveryPointOfASaveLeavesTheOldRecordOrTheNewOne) {
  const std::vector<Scenario> scenarios = {
      {"a fresh record's first save", [](const std::string&) {}, [] { SaveGameSystem::WriteRecord(kNew); },
       std::nullopt, kNew, false},
      {"a normal save",
       [](const std::string& own) {
         Write(kOlder, own);
         Write(kOld, own);  // the older one is now the backup
       },
       [] { SaveGameSystem::WriteRecord(kNew); }, kOld, kNew, false},
      {"a save over a damaged backup",
       [](const std::string& own) {
         Write(kOld, own);
         engine::FileAccess::WriteAtomically(own + ".bak", kDamaged);
       },
       [] { SaveGameSystem::WriteRecord(kNew); }, kOld, kNew, true},
      // The start that finds the save damaged keeps it aside and writes the
      // backup's record back in its place.
      {"a start that recovers a damaged save from its backup",
       [](const std::string& own) {
         Write(kOld, own + ".bak");
         engine::FileAccess::WriteAtomically(own, kDamaged);
       },
       [] { (void)SaveGameSystem::ReadRecord(); }, kOld, kOld, true},
  };
  const PowerCut modes[] = {PowerCut::Stop, PowerCut::LoseUnsynced, PowerCut::TruncateUnsynced,
                            PowerCut::GarbleUnsynced};
  engine::Log::Capture quiet;  // recoveries warn; the checks are below
  int cases = 0;
  for (const Scenario& s : scenarios) {
    int points = 0;
    {
      engine::TemporaryDataDirectory dir;
      s.layOut(Own());
      FaultInjection counting;
      s.save();
      points = counting.Points();
    }
    ASSERT_GT(points, 0) << s.what;
    std::printf("[ points   ] %s (%s): %d points\n", s.what, GetParam() ? "json" : "bin", points);
    // Point `points` is past the end: the save returned, then the power went.
    for (int point = 0; point <= points; ++point)
      for (PowerCut mode : modes) {
        SCOPED_TRACE(std::string(s.what) + ", point " + std::to_string(point) + ", " + FaultInjection::Name(mode));
        engine::TemporaryDataDirectory dir;
        s.layOut(Own());
        {
          FaultInjection faults;
          if (point < points) {
            faults.CrashAt(point, mode);
            EXPECT_THROW(s.save(), engine::SimulatedCrash);
          } else {
            s.save();
            faults.PowerCutNow(mode);
          }
        }
        ++cases;
        const SaveFileData next = SaveGameSystem::ReadRecord();
        const bool isOld = s.old && next == *s.old;
        const bool isNew = next == s.expectedNew;
        const bool isFreshFirstRun = !s.old && next == SaveFileData{};
        EXPECT_TRUE(isOld || isNew || isFreshFirstRun) << "the next start read " << Describe(next);
        if (point == points) EXPECT_TRUE(isNew) << "a save that returned is on the disk";
        if (s.damaged) EXPECT_TRUE(DamagedFileSurvives()) << "the damaged file is gone";
      }
  }
  std::printf("[ cases    ] %d stopped saves, each followed by a start\n", cases);
}

// The power-cut model itself: bytes never synced do not survive a cut, and
// a rename the folder never synced is undone. A save that skipped either
// step would be caught above.
TEST(FaultInjectionModel, UnsyncedBytesAndUnsyncedRenamesDoNotSurviveAPowerCut) {
  engine::TemporaryDataDirectory dir;
  engine::FileAccess::CreateDirectories(dir.Path());
  const std::string file = (dir.Path() / "f").string(), temp = file + ".new";
  engine::FileAccess::WriteAtomically(file, "old");
  {
    FaultInjection faults;
    auto& calls = engine::FileSystemCalls::Current();
    const int fd = calls.Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(calls.Write(fd, "new!", 4), 4);
    calls.Close(fd);  // no sync
    ASSERT_EQ(calls.Rename(temp.c_str(), file.c_str()), 0);
    faults.PowerCutNow(PowerCut::GarbleUnsynced);
  }
  EXPECT_EQ(engine::FileAccess::ReadAll(file), "old");  // the rename never reached the disk
  EXPECT_FALSE(engine::FileAccess::Exists(temp));       // nor did the new file's name
  {
    FaultInjection faults;
    auto& calls = engine::FileSystemCalls::Current();
    const int fd = calls.Open(file.c_str(), O_WRONLY | O_TRUNC, 0666);
    ASSERT_EQ(calls.Write(fd, "newer", 5), 5);
    calls.Close(fd);
    faults.PowerCutNow(PowerCut::LoseUnsynced);
  }
  EXPECT_EQ(engine::FileAccess::ReadAll(file), "old");  // written in place, never synced
}

}  // namespace
