/*
 * Runs the save system through fresh starts, saves, loads, resets and damaged files, once as a
 * development build, whose file is plain JSON, and once as a release build, whose file wraps the
 * same JSON in a binary string stream. The fixture fixes the build kind first, since the file
 * names and the encoding follow from it. A test then puts files on disk, starts a scene holding a
 * listener and the system, and compares the live record, the announced record and the bytes on
 * disk. The last test runs without the system in the scene.
 */
#include "game/levels/SaveGameSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/Nrbf.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/foundations/eventbus/EventBus.h"
#include "game/levels/Persistent.h"
#include "game/levels/SaveGameLoaded.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;

// Subscribes at creation, as the level system and the wallet persistence do.
struct SaveListener : engine::Component {
  // Holds shared pointers, so a record stays alive here after the system has replaced it and its
  // address can still be compared.
  std::vector<std::shared_ptr<SaveFileData>> received;
  void OnCreate() override {
    EventBus::Subscribe<SaveGameLoaded>(this, [this](SaveGameLoaded& m) { received.push_back(m.saveGameData); });
  }
};

class SaveGameSystemTest : public ::testing::TestWithParam<bool> {
 protected:
  // The build kind is set before a scene exists, because the first load already depends on it. The
  // destructor undoes it, so that later tests don't inherit this one's kind.
  SaveGameSystemTest() {
    eng.SetFixedFrameTime(0.02f);
    engine::Application::SetDevelopmentBuild(GetParam());
  }
  ~SaveGameSystemTest() override { engine::Application::ResetDevelopmentBuild(); }

  // The main scene's two parties, created together, then its first frame.
  void StartMainScene() {
    {
      engine::Engine::CreationBatch batch(eng);
      listener = eng.CreateObject("Listener")->AddComponent<SaveListener>();
      system = eng.CreateObject("SaveGame")->AddComponent<SaveGameSystem>();
    }
    eng.RunFrames(1);
  }

  bool Dev() const { return GetParam(); }
  // The file this build kind reads and writes. OtherFile is the opposite one, used to show that it
  // is left alone.
  std::string OwnFile() const { return Dev() ? SaveGameSystem::JsonFilePath() : SaveGameSystem::BinFilePath(); }
  std::string OtherFile() const { return Dev() ? SaveGameSystem::BinFilePath() : SaveGameSystem::JsonFilePath(); }
  // The bytes this build would write for `json`.
  std::string Encoded(const std::string& json) const { return Dev() ? json : engine::nrbf::WriteStringStream(json); }
  void Write(const std::string& path, const std::string& bytes) { FileAccess::WriteAtomically(path, bytes); }
  // Finds the damaged files that were moved out of the way, recognised by ".damaged-" in their
  // names.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> out;
    // The folder does not exist until something is written, and directory_iterator throws on a
    // missing folder.
    if (!fs::exists(SaveGameSystem::Directory())) return out;
    for (const auto& e : fs::directory_iterator(SaveGameSystem::Directory()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    return out;
  }

  // Declared before the engine, so it is destroyed after it: the scene is torn down while the
  // temporary folder is still in force.
  engine::TemporaryDataDirectory dir;
  engine::Engine eng;
  SaveListener* listener = nullptr;
  SaveGameSystem* system = nullptr;
};

// The parameter is the development flag. The name generator makes a failing run readable as
// Development or Release.
INSTANTIATE_TEST_SUITE_P(BuildKinds, SaveGameSystemTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Development" : "Release"; });

TEST_P(SaveGameSystemTest, FirstRunStartsFreshAndTheFirstSaveCreatesTheFolderAndFile) {
  EXPECT_EQ(SaveGameSystem::Directory(), (dir.Path() / "Persistent").string());
  EXPECT_EQ(fs::path(OwnFile()).filename(), Dev() ? "data.json" : "data.bin");
  StartMainScene();
  ASSERT_EQ(listener->received.size(), 1u);
  EXPECT_EQ(listener->received[0].get(), &SaveGameSystem::Data());  // the record itself, not a copy
  EXPECT_EQ(SaveGameSystem::Data(), SaveFileData{});
  EXPECT_FALSE(fs::exists(dir.Path()));  // loading writes nothing

  SaveGameSystem::Data().currentStage = 3;
  SaveGameSystem::Data().walletData = std::vector<std::int32_t>{12, 0};
  SaveGameSystem::Save();
  const std::string json = R"({"currentStage":3,"walletData":[12,0]})";
  EXPECT_EQ(FileAccess::ReadAll(OwnFile()), Encoded(json));
  // The JSON text is 38 bytes. The stream adds 24: a 17-byte header, a record type byte, a 4-byte
  // id, a length byte and the end byte, which makes 62. A text of 128 bytes or more would need a
  // longer length prefix.
  EXPECT_EQ(FileAccess::ReadAll(OwnFile())->size(), Dev() ? 38u : 62u);
  EXPECT_FALSE(FileAccess::Exists(OtherFile()));
}

TEST_P(SaveGameSystemTest, EachBuildReadsOnlyItsOwnFile) {
  // The other build's file is valid in its own format, so a stage of 5 would show up here if it
  // were read.
  Write(OtherFile(), Dev() ? engine::nrbf::WriteStringStream(R"({"currentStage":5})") : R"({"currentStage":5})");
  StartMainScene();
  EXPECT_EQ(SaveGameSystem::Data().currentStage, 0);

  Write(OwnFile(), Encoded(R"({"currentStage":7,"walletData":[1,2]})"));
  SaveGameSystem::Load();
  EXPECT_EQ(SaveGameSystem::Data().currentStage, 7);
  EXPECT_EQ(SaveGameSystem::Data().walletData, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(listener->received.size(), 1u);  // an explicit Load announces nothing
  // The listener still owns the old record, so the new one cannot have been given the same address
  // and the comparison is reliable.
  EXPECT_NE(listener->received[0].get(), &SaveGameSystem::Data());  // the old record was replaced, not updated
}

TEST_P(SaveGameSystemTest, ResetDeletesBothFilesAndBackupsAndSendsNothing) {
  StartMainScene();
  engine::Log::Capture log;
  // Resetting with no files must be as quiet as a normal reset; the log check at the end covers
  // both calls.
  SaveGameSystem::Reset();  // nothing there yet
  EXPECT_EQ(SaveGameSystem::Data(), SaveFileData{});

  SaveGameSystem::Data().currentStage = 4;
  SaveGameSystem::Save();
  // The second save overwrites an existing file, the case in which a backup can be left beside it.
  // The empty folder below shows that nothing of either save remains.
  SaveGameSystem::Save();
  Write(OtherFile(), "x");
  SaveGameSystem::Reset();
  EXPECT_EQ(SaveGameSystem::Data(), SaveFileData{});
  EXPECT_EQ(listener->received.size(), 1u);
  EXPECT_TRUE(fs::is_empty(SaveGameSystem::Directory()));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_P(SaveGameSystemTest, MethodsCanBeCalledByName) {
  StartMainScene();
  SaveGameSystem::Data().currentStage = 2;
  ASSERT_NE(system->Type(), nullptr);
  // These methods take no argument, so a null one is passed.
  system->Type()->FindMethod("Save")->call(*system, nullptr);
  EXPECT_TRUE(FileAccess::Exists(OwnFile()));
  system->Type()->FindMethod("Reset")->call(*system, nullptr);
  EXPECT_FALSE(FileAccess::Exists(OwnFile()));
  // The reset left the stage at its default, so the 6 below can have come from nowhere but this
  // file.
  Write(OwnFile(), Encoded(R"({"currentStage":6})"));
  system->Type()->FindMethod("Load")->call(*system, nullptr);
  EXPECT_EQ(SaveGameSystem::Data().currentStage, 6);
}

TEST_P(SaveGameSystemTest, DamagedFileIsKeptAsideAndTheLoadEndsWithTheBackupOrAFreshRecord) {
  // The first 17 bytes are the stream header alone, to which a case can attach a root that is not
  // a string.
  const std::string header = engine::nrbf::WriteStringStream("").substr(0, 17);
  const std::string stream = engine::nrbf::WriteStringStream(R"({"currentStage":9})");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  if (Dev()) {
    // Most of these are readable text with the wrong shape. The two nested cases have matching
    // brackets, so it is their depth that must be refused, without exhausting the stack.
    cases = {{"not JSON", R"({"currentStage":9)"},
             {"wrong type", R"({"currentStage":"9"})"},
             {"not an object", "[9]"},
             {"wallet of floats", R"({"currentStage":9,"walletData":[1.5]})"},
             {"binary bytes", stream},
             // No record in them: read as fresh, a good backup would be
             // replaced by nothing at the next save.
             {"empty", ""},
             {"blank", " \n\t"},
             {"null", "null"},
             {"deeply nested", std::string(100000, '[') + std::string(100000, ']')},
             {"a deep wallet", R"({"currentStage":9,"walletData":)" + std::string(5000, '[') + std::string(5000, ']') + "}"}};
  } else {
    // Cutting 4 bytes takes the end byte and the last three characters of the text, so the
    // announced length runs past the data. Cutting 1 leaves the text whole and the end byte
    // absent. Other cases have a sound stream around bad text, so both layers are checked.
    cases = {{"truncated", stream.substr(0, stream.size() - 4)},
             {"no end record", stream.substr(0, stream.size() - 1)},
             {"foreign", "PK\x03\x04 not a record stream"},
             {"root not a string", header + "\x0A\x0B"},
             {"damaged text inside", engine::nrbf::WriteStringStream(R"({"currentStage":)")},
             {"empty", ""},
             {"blank text", engine::nrbf::WriteStringStream("  ")},
             {"null text", engine::nrbf::WriteStringStream("null")},
             {"deeply nested text", engine::nrbf::WriteStringStream(std::string(100000, '{'))}};
  }
  for (bool withBackup : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withBackup ? ", with backup" : ", no backup"));
      // Each case gets its own folder and scene. Files kept aside by an earlier case would
      // otherwise break the count of exactly one below.
      engine::TemporaryDataDirectory scratch;
      Write(OwnFile(), c.bytes);
      if (withBackup) Write(OwnFile() + ".bak", Encoded(R"({"currentStage":8,"walletData":[30]})"));

      engine::Log::Capture log;
      engine::Engine scene;
      scene.SetFixedFrameTime(0.02f);
      SaveListener* l = nullptr;
      {
        engine::Engine::CreationBatch batch(scene);
        l = scene.CreateObject("Listener")->AddComponent<SaveListener>();
        scene.CreateObject("SaveGame")->AddComponent<SaveGameSystem>();
      }
      scene.RunFrames(1);

      ASSERT_EQ(l->received.size(), 1u);
      // The backup's stage 8 differs from the 9 in the damaged bytes, so a partly read damaged
      // file cannot pass for a restored backup.
      const SaveFileData expected = withBackup ? SaveFileData{8, std::vector<std::int32_t>{30}} : SaveFileData{};
      EXPECT_EQ(SaveGameSystem::Data(), expected);

      const auto aside = KeptAside();
      ASSERT_EQ(aside.size(), 1u);
      // The damaged file is kept byte for byte, so whatever can be recovered from it is still
      // there.
      EXPECT_EQ(FileAccess::ReadAll(aside[0]), c.bytes);
      EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const engine::LogLine& line) {
        return line.level == engine::LogLevel::Warning && line.text.find(aside[0].string()) != std::string::npos;
      })) << "a warning names the kept file";
      // A good file is back in place for the next start.
      EXPECT_EQ(Persistent::ReadSaveFile(OwnFile()).status, Persistent::ReadResult::Status::Loaded);
      // Without a backup too, a file holding the default record must exist after the load, not
      // just a record in memory.
      EXPECT_EQ(*Persistent::ReadSaveFile(OwnFile()).record, expected);
    }
  }
}

TEST_P(SaveGameSystemTest, DamagedBackupToo) {
  Write(OwnFile(), "garbage");
  Write(OwnFile() + ".bak", "garbage");
  StartMainScene();
  ASSERT_EQ(listener->received.size(), 1u);
  EXPECT_EQ(SaveGameSystem::Data(), SaveFileData{});
  // Two files are damaged but one is kept aside under the special name.
  EXPECT_EQ(KeptAside().size(), 1u);
}

TEST(SaveGameSystemMissing, EveryEntryPointFailsWithTheSingletonError) {
  engine::Engine eng;
  // The four calls are static and need a live component behind them. An exception of another type
  // would escape the catch and fail the test.
  for (const auto& call : std::vector<std::function<void()>>{[] { SaveGameSystem::Data(); }, [] { SaveGameSystem::Save(); },
                                                             [] { SaveGameSystem::Load(); }, [] { SaveGameSystem::Reset(); }}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const engine::NullReferenceError& e) {
      EXPECT_STREQ(e.what(), "SaveGameSystem could not be found in scene.");
    }
  }
}

}  // namespace
