// What may sit in the save's place in a data folder that others can write:
// the start must neither block, nor read or write through it, nor lose the
// good backup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameSystem.h"
#include "game/session/Session.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;

// Stage 8 with one wallet entry of 30 differs from the stage 5 of the planted save, so a result
// shows which file was read.
const SaveFileData kBackup{8, std::vector<std::int32_t>{30}};

// The parameter picks the build kind and with it the save format: true is a development build with
// the JSON file, false a release build with the binary one. The flag is set in the constructor
// because the paths and formats used below depend on it.
class HostileSaveTest : public ::testing::TestWithParam<bool> {
 protected:
  HostileSaveTest() { engine::Application::SetDevelopmentBuild(GetParam()); }
  ~HostileSaveTest() override { engine::Application::ResetDevelopmentBuild(); }

  std::string Own() const { return GetParam() ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath(); }
  // The backup sits beside the save, under the same name with ".bak" added.
  void WriteBackup() const {
    if (GetParam()) Persistent::SaveJson(kBackup, Own() + ".bak");
    else Persistent::SaveBin(kBackup, Own() + ".bak");
  }
  // A file outside the save folder that must come out of all this untouched.
  std::string Victim() const {
    // Written only when absent, so a later call returns the path without restoring a file that has
    // been changed. It lies beside dir's folder, so one victim serves all the cases.
    const std::string path = (dir.Path().parent_path() / "victim").string();
    if (!fs::exists(path)) std::ofstream(path) << "precious";
    return path;
  }
  // A file that cannot be opened gives an empty string, which fails a comparison with the expected
  // text.
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // One frame is enough for the system to load the save. The data is returned by value, before the
  // local engine is destroyed.
  SaveFileData Start() {
    engine::Engine eng;
    eng.SetFixedFrameTime(0.02f);
    eng.CreateObject("SaveGame")->AddComponent<SaveGameSystem>();
    eng.RunFrames(1);
    return SaveGameSystem::Data();
  }
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(SaveGameSystem::Directory()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    return out;
  }

  engine::TemporaryDataDirectory dir;
};

INSTANTIATE_TEST_SUITE_P(BuildKinds, HostileSaveTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Development" : "Release"; });

TEST_P(HostileSaveTest, WhatSitsInTheSavesPlaceIsKeptAsideAndTheBackupPlays) {
  struct Case {
    const char* what;
    std::function<void(const std::string& save, const std::string& victim)> plant;
  };
  const std::vector<Case> cases = {
      // Opening a pipe for reading waits for a writer: the start would hang.
      {"a pipe", [](const std::string& save, const std::string&) { ASSERT_EQ(mkfifo(save.c_str(), 0600), 0); }},
      // Another player's good save, say: not this game's to read or replace.
      {"a link to another save",
       [this](const std::string& save, const std::string&) {
         // A valid save in the format of this build kind: if the start followed the link, it would
         // load stage 5 without complaint instead of the backup.
         const std::string other = (dir.Path().parent_path() / "other.save").string();
         if (GetParam()) Persistent::SaveJson(SaveFileData{5, std::nullopt}, other);
         else Persistent::SaveBin(SaveFileData{5, std::nullopt}, other);
         ASSERT_EQ(symlink(other.c_str(), save.c_str()), 0);
       }},
      {"a link to a device", [](const std::string& save, const std::string&) { ASSERT_EQ(symlink("/dev/zero", save.c_str()), 0); }},
      {"a folder", [](const std::string& save, const std::string&) { fs::create_directories(save); }},
      {"a file larger than any save",
       [](const std::string& save, const std::string&) { std::ofstream(save) << std::string(2u << 20, ' '); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new data folder for each case, so that an item kept aside in one is not counted in the
    // next. It must exist before the calls below, because they ask SaveGameSystem for its paths
    // each time.
    engine::TemporaryDataDirectory scratch;
    WriteBackup();
    c.plant(Own(), Victim());
    engine::Log::Capture log;
    EXPECT_EQ(Start(), kBackup);
    EXPECT_EQ(KeptAside().size(), 1u);
    // After the start an ordinary, loadable save stands where the planted item was. The second
    // argument is true for the binary format.
    EXPECT_EQ(Persistent::ReadSaveFile(Own(), !GetParam()).status, Persistent::ReadResult::Status::Loaded);
    EXPECT_EQ(Text(Victim()), "precious");
  }
}

TEST_P(HostileSaveTest, ALinkPlantedAtTheTemporaryFileIsNotWrittenThrough) {
  const std::string victim = Victim();
  // symlink does not create missing parent folders, so the save folder is made first.
  FileAccess::CreateDirectories(SaveGameSystem::Directory());
  ASSERT_EQ(symlink(victim.c_str(), FileAccess::TemporaryPathFor(Own()).c_str()), 0);
  SaveGameSystem::WriteRecord(SaveFileData{3, std::nullopt});
  EXPECT_EQ(Text(victim), "precious");
  // The record has to arrive at the real save path, and the planted link must be gone from the
  // temporary path afterwards.
  EXPECT_EQ(SaveGameSystem::ReadRecord(), (SaveFileData{3, std::nullopt}));
  EXPECT_FALSE(FileAccess::Exists(FileAccess::TemporaryPathFor(Own())));
}

TEST_P(HostileSaveTest, StartingAtAStageOverADamagedSaveKeepsItAsideAndTheBackupsWallets) {
  WriteBackup();
  // Cut-off JSON, which is not a complete save for either build kind.
  std::ofstream(Own()) << "{\"currentStage\":";
  engine::Log::Capture log;
  StartAtStage(2);
  const auto aside = KeptAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Text(aside[0].string()), "{\"currentStage\":");
  // The stage comes from the call and the wallets from the backup: 2 with {30}, not the backup's
  // stage 8.
  EXPECT_EQ(SaveGameSystem::ReadRecord(), (SaveFileData{2, kBackup.walletData}));
}

}  // namespace
