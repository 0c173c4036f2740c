// The game's command line as a player meets it: every wrong value ends in one
// short line naming the flag and what it takes, with exit code 2; a run that
// cannot do what was asked says why and exits 1, never 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RunGame.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

using app_test::RunGame;

struct Case {
  std::vector<std::string> args;
  int exitCode;
  std::string says;
};

TEST(CommandLine, WrongValuesAndImpossibleRunsAreRefusedClearly) {
  engine::TemporaryDataDirectory data;
  const std::string dir = data.Path().string();
  const std::vector<Case> cases = {
      {{"--races", "abc"}, 2, "racer: --races wants a whole number from 1 to 1000000, not 'abc'"},
      // Three races would be played otherwise.
      {{"--races", "0", "--headless"}, 2, "--races wants a whole number from 1 to 1000000, not '0'"},
      {{"--races", "2.5", "--headless"}, 2, "--races wants a whole number"},
      {{"--seed", "-1", "--headless"}, 2, "--seed wants a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--seed", "18446744073709551616", "--headless"}, 2, "--seed wants a whole number from 0 to"},
      {{"--level", "2147483648", "--headless"}, 2, "--level wants a whole number from 0 to 2147483647"},
      {{"--frames", "0", "--screenshot", "x.png"}, 2, "--frames wants a whole number from 1 to 1000000"},
      {{"--frames", "10"}, 2, "racer: --frames is for --screenshot"},
      {{"--record-check", "--headless"}, 2, "racer: --record-check is for --check-content"},
      // It would render windowed for ever.
      {{"--screenshot", ""}, 2, "--screenshot needs a value, not an empty one"},
      // It would play on the player's real save.
      {{"--data-dir", "", "--headless"}, 2, "--data-dir needs a value, not an empty one"},
      {{"--data-dir=", "--headless"}, 2, "--data-dir needs a value, not the flag '--headless'"},
      {{"--window", "20000x20000"}, 2, "--window wants each side from 100 to 16384 pixels"},
      {{"--window", "tall"}, 2, "--window wants WIDTHxHEIGHT"},
      {{"--no-such-flag"}, 2, "--no-such-flag"},
      {{"--ads", "maybe"}, 2, "racer: --ads wants fill, fail or none, not 'maybe'"},
      {{"--render-scale", "0.3"}, 2, "racer: --render-scale wants auto or a share of the window from 0.5 to 1, not '0.3'"},
      {{"--render-scale", "sharp"}, 2, "--render-scale wants auto or a share of the window from 0.5 to 1, not 'sharp'"},
      {{"--render-scale", "0.75x"}, 2, "--render-scale wants auto or a share"},
      {{"--render-scale", "nan"}, 2, "--render-scale wants auto or a share"},
      {{"--headless", "--races"}, 2, "racer: --races needs a value"},
      {{"--window", "9x9"}, 2, "--window wants each side from 100 to 16384 pixels, not '9x9'"},
      // No window can open here: not races played headless with exit code 0.
      {{"--races", "1", "--data-dir", dir}, 1, "racer: cannot open a 540x960 window"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const app_test::Run run = RunGame(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (c.exitCode == 2) {
      EXPECT_LT(run.output.size(), 200u) << run.output;  // a line, not a 309-digit range
    }
  }
}

// The help names every value by what it is and says its range in words, as
// the refusals do: no type names of the parser, no "1..1000000".
TEST(CommandLine, TheHelpReadsCleanly) {
  const app_test::Run run = RunGame({"--help"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* word : {"INT", "UINT", "TEXT", "FLOAT", "..", " in [", "{"})
    EXPECT_EQ(run.output.find(word), std::string::npos) << word << " in\n" << run.output;
  for (const char* line : {"--races N ", "--seed S ", "--data-dir DIR ", "--window WxH ", "--screenshot FILE ",
                           "--ads MODE ", "1 to 1000000", "0 to 1000 "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << " not in\n" << run.output;
}

TEST(CommandLine, TheGameStartedOnBrokenContentSaysSoAndExits1) {
  engine::TemporaryDataDirectory data;
  const std::string content = (data.Path() / "content").string();
  std::filesystem::create_directories(content + "/scenes");
  {
    std::ofstream(content + "/build.json") << R"({"scenes": ["scenes/Start.scene.json", "scenes/Main.scene.json"]})";
    std::ofstream(content + "/scenes/Start.scene.json") << R"({"objects": [{"name": 5}]})";
    std::ofstream(content + "/scenes/Main.scene.json") << R"({"objects": []})";
  }
  const app_test::Run run = RunGame({"--headless", "--content", content, "--data-dir", data.Path().string()});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("scenes/Start.scene.json: field 'name': expected a string"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("not starting"), std::string::npos) << run.output;
}

}  // namespace
