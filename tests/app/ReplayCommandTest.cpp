// racer --replay FILE as a developer uses it: a race the game recorded plays
// again headless to the same place and time (exit 0); a recording that does
// not come out the same says what differs (exit 5); a file that is no
// playable replay says why (exit 1), and the player's own folder is never
// touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/RunGame.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "game/replay/Replay.h"

namespace {

namespace fs = std::filesystem;
using app_test::RunGame;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

TEST(ReplayCommand, ARecordedRaceReplaysAndAnAlteredOneIsReportedOrRefused) {
  engine::TemporaryDataDirectory data;
  const fs::path dir = data.Path();
  const app_test::Run played = RunGame({"--headless", "--races", "1", "--seed", "4", "--data-dir", dir.string()});
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const fs::path last = dir / "replays" / "last.replay";
  const std::string bytes = Read(last);
  ASSERT_FALSE(bytes.empty()) << played.output;
  const Replay recorded = DecodeReplay(bytes);
  EXPECT_TRUE(fs::exists(dir / "replays" / (recorded.level + "-best.replay")));

  const app_test::Run again = RunGame({"--headless", "--replay", last.string()});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("replay: " + recorded.level + " finished"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("replay matches the recording"), std::string::npos) << again.output;

  auto variant = [&](const char* name, auto change) {
    Replay r = recorded;
    change(r);
    const fs::path p = dir / name;
    Write(p, EncodeReplay(r));
    return p.string();
  };
  const std::string otherPlace = variant("place.replay", [](Replay& r) { r.place = (r.place + 1) % r.racers; });
  const std::string otherSteering = variant("steer.replay", [](Replay& r) {
    for (std::size_t k = r.startStep + 50; k < r.steps.size(); ++k) r.steps[k].steering = -r.steps[k].steering;
  });
  const std::string otherContent = variant("content.replay", [](Replay& r) { r.contentVersion = "0000000000000000"; });
  std::string cut = bytes.substr(0, bytes.size() / 2);
  Write(dir / "cut.replay", cut);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  } cases[] = {
      {{"--headless", "--replay", otherPlace}, 5, "place: recorded"},
      {{"--headless", "--replay", otherSteering}, 5, "the race parts from the recording at step"},
      {{"--headless", "--replay", otherContent}, 1, "recorded with content version 0000000000000000"},
      {{"--headless", "--replay", (dir / "cut.replay").string()}, 1, "cut.replay: "},
      {{"--headless", "--replay", (dir / "missing.replay").string()}, 1, "no such file"},
      {{"--headless", "--replay", last.string(), "--seed", "3"}, 2, "--replay plays the recorded race as it was; drop --seed"},
  };
  for (const Case& c : cases) {
    const app_test::Run run = RunGame(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[2] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  // Replays play in a folder of their own: the recordings are as they were.
  EXPECT_EQ(Read(last), bytes);
}

}  // namespace
