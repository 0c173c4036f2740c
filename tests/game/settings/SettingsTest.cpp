#include "game/settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/platform/Haptics.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() { Settings::Forget(); }
  ~SettingsTest() override {
    Settings::Forget();
    // Applying settings also switches haptics for the whole process; without this, a test that
    // saved false would leave them off for later ones.
    engine::Haptics::SetEnabled(true);
  }
  // Goes around Settings::Set, so the text may be invalid and the existing backup stays as it is.
  void Write(const std::string& text) {
    fs::create_directories(data.Path());
    engine::FileAccess::WriteAtomically(Settings::FilePath(), text);
  }
  int FilesSetAside() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data.Path()))
      n += e.path().filename().string().find("settings.json.damaged-") == 0;
    return n;
  }
  engine::TemporaryDataDirectory data;
};

TEST_F(SettingsTest, SavedValuesReadBackAndApply) {
  engine::Engine eng;
  EXPECT_EQ(Settings::Current(), SettingsValues{});  // a first run: the defaults, no file written
  EXPECT_FALSE(engine::FileAccess::Exists(Settings::FilePath()));
  Settings::Set({0.3f, 0.7f, false});
  EXPECT_EQ(*engine::FileAccess::ReadAll(Settings::FilePath()), R"({"soundVolume":0.3,"musicVolume":0.7,"haptics":false})");
  EXPECT_FLOAT_EQ(eng.Subsystem<engine::AudioSystem>().SoundVolume(), 0.3f);
  EXPECT_FALSE(engine::Haptics::Enabled());
  Settings::Forget();
  EXPECT_EQ(Settings::Current(), (SettingsValues{0.3f, 0.7f, false}));
  Settings::Set({0.3f, 0.7f, false, "NeonGlow"});
  EXPECT_EQ(*engine::FileAccess::ReadAll(Settings::FilePath()),
            R"({"soundVolume":0.3,"musicVolume":0.7,"haptics":false,"look":"NeonGlow"})");
  Settings::Forget();
  EXPECT_EQ(Settings::Current().look, "NeonGlow");
  // The previous good file is the backup.
  Settings::Set({0.5f, 0.7f, false});
  EXPECT_TRUE(engine::FileAccess::Exists(Settings::FilePath().string() + ".bak"));
}

// The graphics choice is written only once it is not the default, so a file
// from before it (or from a first run) reads as Auto.
TEST_F(SettingsTest, TheGraphicsChoiceIsKeptAndStandsForAScale) {
  engine::Engine eng;
  Settings::Set({.graphics = Graphics::Fast});
  EXPECT_EQ(*engine::FileAccess::ReadAll(Settings::FilePath()),
            R"({"soundVolume":0.8,"musicVolume":0.6,"haptics":true,"graphics":"fast"})");
  Settings::Forget();
  EXPECT_EQ(Settings::Current().graphics, Graphics::Fast);
  EXPECT_TRUE(Settings::RenderScaleFor(Graphics::Auto).automatic);
  EXPECT_EQ(Settings::RenderScaleFor(Graphics::Sharp), engine::RenderScale::Fixed(1.0f));
  const engine::RenderScale fast = Settings::RenderScaleFor(Graphics::Fast);
  EXPECT_FALSE(fast.automatic);
  EXPECT_LT(fast.fixed, 1.0f);
  EXPECT_GE(fast.fixed, engine::RenderScale::kLowest);
}

TEST_F(SettingsTest, WhatTheFileMayHold) {
  struct Case {
    const char* text;
    bool good;
    SettingsValues values;
    const char* problem;
  } cases[] = {
      {R"({"soundVolume":0.1,"musicVolume":0.2,"haptics":false})", true, {0.1f, 0.2f, false}, ""},
      {R"({"musicVolume":0})", true, {0.8f, 0.0f, true}, ""},               // missing keys: defaults
      {R"({"haptics":true,"language":"fi"})", true, {}, ""},               // unknown keys: ignored
      {R"({"soundVolume":null})", true, {}, ""},
      {R"({"soundVolume":1.5})", false, {}, "'soundVolume' must be a number from 0 to 1"},
      {R"({"musicVolume":"loud"})", false, {}, "'musicVolume' must be a number from 0 to 1"},
      {R"({"haptics":1})", false, {}, "'haptics' must be true or false"},
      // The garage's look: a file from before it had one reads as the racer's own colours.
      {R"({"soundVolume":0.1,"look":"SunsetPaint"})", true, {0.1f, 0.6f, true, "SunsetPaint"}, ""},
      {R"({"look":7})", false, {}, "'look' must be the name of a look"},
      {R"({"graphics":"fast"})", true, {.graphics = Graphics::Fast}, ""},
      {R"({"graphics":"sharp","haptics":false})", true, {.haptics = false, .graphics = Graphics::Sharp}, ""},
      {R"({"graphics":"ultra"})", false, {}, "'graphics' must be \"auto\", \"sharp\" or \"fast\""},
      {R"({"graphics":2})", false, {}, "'graphics' must be"},
      {R"({"ghost":false})", true, {.ghost = false}, ""},     // the ghost switched off
      {R"({"ghost":"off"})", false, {}, "'ghost' must be true or false"},
      {R"([0.5,0.5,true])", false, {}, "not a JSON object"},
      {R"({"soundVolume":0.5)", false, {}, "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string problem;
    auto v = Settings::FromJson(c.text, problem);
    EXPECT_EQ(v.has_value(), c.good) << c.text;
    if (c.good && v) EXPECT_EQ(*v, c.values) << c.text;
    if (!c.good) EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
  }
}

TEST_F(SettingsTest, ADamagedFileIsSetAsideAndTheDefaultsOrTheBackupUsed) {
  // Valid JSON but out of range, and with no backup yet, so the defaults are what is left.
  Write("{\"soundVolume\": 7}");
  engine::Log::Capture log;
  EXPECT_EQ(Settings::Load(), SettingsValues{});
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_TRUE(log.ContainsText("'soundVolume' must be a number from 0 to 1"));
  EXPECT_TRUE(log.ContainsText("using the defaults"));
  EXPECT_EQ(FilesSetAside(), 1);
  // With a good backup, the backup's values.
  Settings::Set({0.2f, 0.4f, true});
  Settings::Set({0.3f, 0.4f, true});  // 0.2 is now the backup
  Write("not json");
  // Makes sure the texts checked next come from the second load.
  log.Clear();
  EXPECT_EQ(Settings::Load(), (SettingsValues{0.2f, 0.4f, true}));
  EXPECT_TRUE(log.ContainsText("using the backup"));
  // The path leads the problem once, not the path and then the file's name again.
  EXPECT_TRUE(log.ContainsText("settings.json: not valid JSON"));
  EXPECT_FALSE(log.ContainsText("settings.json: settings.json"));
  // Two, because the file set aside by the first load is still there.
  EXPECT_EQ(FilesSetAside(), 2);
}

}  // namespace
