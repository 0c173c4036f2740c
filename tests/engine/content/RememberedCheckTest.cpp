// A start remembers content this build found free of errors, so the next
// start on the same bytes reads only what it plays; nothing it trusts may
// hide an error that a check would find.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/ContentFixture.h"
#include "engine/content/Fingerprint.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

const char* const kLevel = R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider"}]}]})";
// Larger than kLevel, so a rewrite within one tick of the file clock still
// shows as a change.
const char* const kBrokenLevel =
    R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]}]})";

void WritePlayable(const content_test::TempContent& c) {
  c.Write("build.json",
          R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json", "scenes/Level.scene.json"]})");
  c.Write("scenes/Start.scene.json", R"({"objects": [{"name": "Loader", "components": [
      {"type": "LoadSceneLoader", "sceneToLoad": "scenes/Main.scene.json"}]}]})");
  c.Write("scenes/Main.scene.json", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelSystem",
      "mainScene": "scenes/Main.scene.json", "levelScenes": ["scenes/Level.scene.json"]}]}]})");
  c.Write("scenes/Level.scene.json", kLevel);
}

struct Start {
  engine::content::StartCheck check;
  std::string report;
};

Start CheckForStart(const content_test::TempContent& c, const fs::path& record, const fs::path& built = {}) {
  std::ostringstream report;
  Start s{engine::content::CheckForStart(c.Root(), report, record, built), {}};
  s.report = report.str();
  return s;
}

fs::path RecordIn(const content_test::TempContent& c) { return fs::path(c.Root() + "-data") / "content-check.json"; }

TEST(RememberedCheck, OnlyAPassOfTheSameBytesIsTrusted) {
  content_test::TempContent c;
  WritePlayable(c);
  const fs::path record = RecordIn(c);

  Start first = CheckForStart(c, record);
  ASSERT_EQ(first.check.errors, 0) << first.report;
  EXPECT_FALSE(first.check.remembered);
  ASSERT_FALSE(first.check.pass.empty());
  EXPECT_TRUE(CheckForStart(c, record).check.pass == first.check.pass && !fs::exists(record)) << "nothing written yet";
  engine::content::RememberPass(record, first.check.pass);
  EXPECT_TRUE(CheckForStart(c, record).check.remembered);

  // A new error in a file that passed: checked again and said, never trusted.
  c.Write("scenes/Level.scene.json", kBrokenLevel);
  Start broken = CheckForStart(c, record);
  EXPECT_FALSE(broken.check.remembered);
  EXPECT_EQ(broken.check.errors, 1) << broken.report;
  EXPECT_NE(broken.report.find("field 'sise'"), std::string::npos) << broken.report;
  EXPECT_TRUE(broken.check.pass.empty());

  // Mended: other bytes than the remembered pass, so checked again; both
  // passes are then remembered.
  c.Write("scenes/Level.scene.json", R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]})");
  Start mended = CheckForStart(c, record);
  EXPECT_FALSE(mended.check.remembered);
  ASSERT_EQ(mended.check.errors, 0) << mended.report;
  EXPECT_NE(mended.check.pass, first.check.pass);
  engine::content::RememberPass(record, mended.check.pass);
  EXPECT_TRUE(CheckForStart(c, record).check.remembered);
  c.Write("scenes/Level.scene.json", kLevel);
  EXPECT_TRUE(CheckForStart(c, record).check.remembered) << "the first pass is still remembered";

  fs::remove_all(record.parent_path());
}

TEST(RememberedCheck, ADamagedRecordRemembersNothing) {
  content_test::TempContent c;
  WritePlayable(c);
  const fs::path record = RecordIn(c);
  for (const char* damage : {"", "{\"passes\": ", "[1, 2]", "{\"passes\": [7, null]}", "\x01\xff"}) {
    fs::create_directories(record.parent_path());
    std::ofstream(record, std::ios::binary) << damage;
    Start s = CheckForStart(c, record);
    EXPECT_FALSE(s.check.remembered) << damage;
    EXPECT_EQ(s.check.errors, 0) << s.report;
    engine::content::RememberPass(record, s.check.pass);  // written whole over the damage
    EXPECT_TRUE(CheckForStart(c, record).check.remembered) << damage;
  }
  fs::remove_all(record.parent_path());
}

// The build checks the content once the program is linked; a first start
// on those bytes then trusts the build's note and writes none of its own,
// and edited content is checked at the start all the same.
TEST(RememberedCheck, TheBuildsPassIsTrustedOnlyForTheBytesItChecked) {
  content_test::TempContent c;
  WritePlayable(c);
  const fs::path record = RecordIn(c);
  const fs::path built = fs::path(c.Root() + "-program") / "content-check.json";
  std::ostringstream report;
  ASSERT_EQ(engine::content::CheckAndRecord(c.Root(), report, built), 0) << report.str();
  ASSERT_TRUE(fs::exists(built));

  Start first = CheckForStart(c, record, built);
  EXPECT_TRUE(first.check.remembered);
  EXPECT_TRUE(first.check.pass.empty() && !fs::exists(record)) << "nothing of its own to remember";

  c.Write("scenes/Level.scene.json", kBrokenLevel);
  Start broken = CheckForStart(c, record, built);
  EXPECT_FALSE(broken.check.remembered);
  EXPECT_NE(broken.report.find("field 'sise'"), std::string::npos) << broken.report;
  // Nor does the build note content that does not pass.
  std::ostringstream again;
  EXPECT_EQ(engine::content::CheckAndRecord(c.Root(), again, built), 1);
  EXPECT_FALSE(CheckForStart(c, record, built).check.remembered);
  fs::remove_all(built.parent_path());
}

// Trusted content is read when played; a file written while the game runs
// is checked before it is played, and refused with the reason.
TEST(RememberedCheck, AFileChangedWhileTheGameRunsIsCheckedBeforeItIsPlayed) {
  content_test::TempContent c;
  WritePlayable(c);
  const fs::path record = RecordIn(c);
  engine::content::RememberPass(record, CheckForStart(c, record).check.pass);
  ASSERT_TRUE(CheckForStart(c, record).check.remembered);

  engine::Engine eng;
  engine::content::Install(eng, c.Root());
  c.Write("scenes/Level.scene.json", kBrokenLevel);
  engine::Log::Capture log;
  eng.LoadScene("scenes/Level.scene.json");
  eng.ProcessSceneLoads();
  EXPECT_EQ(eng.SceneCount(), 0);
  EXPECT_TRUE(log.ContainsText("changed while the game ran"));
  EXPECT_TRUE(log.ContainsText("field 'sise'"));
  fs::remove_all(record.parent_path());
}

}  // namespace
