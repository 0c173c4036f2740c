// racer --stats, run as the player would run it: the real executable on the
// real content. One level, one seed: the table, stats.json and stats.png
// come out in the data folder, and nothing else does (no save, no event
// queues). Then the summary's arithmetic on a small table of races, and the
// flags it refuses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "app/StatsReport.h"
#include "engine/core/Registry.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int exitCode = -1;
  std::string out;
};

// Runs the game with HOME and XDG_DATA_HOME pointing into `home`, so the
// default data folder is one the test can look into.
Ran Racer(const std::string& args, const fs::path& home) {
  const std::string command = "HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "share").string() + "' '" +
                              std::string(RACER_BINARY_DIR) + "/racer' " + args + " 2>'" + (home / "stderr").string() +
                              "'";
  Ran run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class StatsRun : public ::testing::Test {
 protected:
  StatsRun() {
    std::string pattern = (fs::temp_directory_path() / "racer-stats-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    home = pattern;
  }
  ~StatsRun() override {
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
  fs::path home;
};

std::set<std::string> FilesUnder(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    names.insert(fs::relative(it->path(), dir).string());
  return names;
}

TEST_F(StatsRun, OneLevelOneSeedWritesTheTableTheJsonAndTheChartAndNoSave) {
  const Ran run = Racer("--stats 1 --level 0 --jobs 3", home);
  ASSERT_EQ(run.exitCode, 0) << "a race threw or ran past the cap (3), or the run failed\n" << run.out;
  // The table: the level and one row per driver, with the columns named.
  EXPECT_NE(run.out.find("Track01 (level 1 of 1, 1 seeds)"), std::string::npos) << run.out;
  for (const char* word : {"driver", "win", "place", "worst", "last", "gap", "coins", "longest", "vehicles",
                           "\n  best ", "\n  average ", "\n  idle "})
    EXPECT_NE(run.out.find(word), std::string::npos) << word << "\n" << run.out;

  const fs::path data = home / "share" / "racer";
  // Only the two outputs: the races kept their saves and queues elsewhere.
  EXPECT_EQ(FilesUnder(data), (std::set<std::string>{"stats.json", "stats.png"}));
  EXPECT_EQ(FilesUnder(home), (std::set<std::string>{"share", "share/racer", "share/racer/stats.json",
                                                      "share/racer/stats.png", "stderr"}));

  std::ifstream in(data / "stats.json");
  const engine::Json j = engine::Json::parse(in);
  EXPECT_EQ(j["seeds"], 1);
  EXPECT_EQ(j["drivers"], engine::Json({"best", "average", "idle"}));
  ASSERT_EQ(j["levels"].size(), 1u);
  EXPECT_EQ(j["levels"][0]["name"], "Track01");
  for (const char* driver : {"best", "average", "idle"}) {
    SCOPED_TRACE(driver);
    const engine::Json& d = j["levels"][0]["drivers"][driver];
    EXPECT_EQ(d["races"], 1);
    const double rate = d["winRate"];
    EXPECT_TRUE(rate == 0.0 || rate == 1.0);
    EXPECT_GE(d["worstPlace"].get<int>(), 1);
    EXPECT_LE(d["worstPlace"].get<int>(), 4);
  }
  ASSERT_EQ(j["races"].size(), 3u);
  for (const engine::Json& r : j["races"]) {
    EXPECT_EQ(r["seed"], 1);
    EXPECT_EQ(r["level"], "Track01");
    EXPECT_EQ(r["racers"], 4);
    EXPECT_FALSE(r.contains("error")) << r.dump();
    if (r["place"].get<int>() >= 0) {
      EXPECT_GT(r["humanTime"].get<double>(), 5.0);
      EXPECT_LT(r["humanTime"].get<double>(), 120.0);
    }
  }

  // A PNG of the chart's size: 8-byte signature, then IHDR with width and height.
  std::ifstream png(data / "stats.png", std::ios::binary);
  std::string head(24, '\0');
  png.read(head.data(), 24);
  ASSERT_EQ(head.substr(1, 3), "PNG");
  auto be32 = [&](int at) {
    return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
  };
  EXPECT_GE(be32(16), 720);
  EXPECT_EQ(be32(20), 560);
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A run cut into slices on "machines" of their own (data folders) and
// merged gives what the run gives in one piece, byte for byte; files that
// are not every slice of one run, once each, are refused naming the file.
TEST_F(StatsRun, ShardsMergeIntoWhatOneRunGivesAndWrongPartsAreRefused) {
  const fs::path whole = home / "whole", merged = home / "merged";
  const Ran one = Racer("--stats 2 --level 0 --data-dir '" + whole.string() + "'", home);
  ASSERT_TRUE(one.exitCode == 0 || one.exitCode == 3) << one.out;
  std::vector<std::string> parts;
  for (int i = 1; i <= 4; ++i) {
    const fs::path host = home / ("host" + std::to_string(i));
    const Ran shard = Racer("--stats 2 --level 0 --jobs 2 --shard " + std::to_string(i) + "/4 --data-dir '" +
                                host.string() + "'",
                            home);
    ASSERT_EQ(shard.exitCode, one.exitCode) << shard.out;
    parts.push_back((host / ("stats-part-" + std::to_string(i) + "-of-4.json")).string());
    ASSERT_TRUE(fs::exists(parts.back())) << shard.out;
    EXPECT_FALSE(fs::exists(host / "stats.json")) << "a slice writes its part only";
  }
  // A link planted where the picture's temporary file goes is not written through.
  fs::create_directories(merged);
  std::ofstream(home / "precious") << "keep";
  fs::create_symlink(home / "precious", merged / "stats.png.tmp");
  auto merge = [&](const std::vector<std::string>& files) {
    std::string args = "--data-dir '" + merged.string() + "' --stats-merge";
    for (const std::string& f : files) args += " '" + f + "'";
    return Racer(args, home);
  };
  const Ran all = merge({parts[2], parts[0], parts[3], parts[1]});  // in any order
  ASSERT_EQ(all.exitCode, one.exitCode) << all.out << Read(home / "stderr");
  EXPECT_EQ(Read(merged / "stats.json"), Read(whole / "stats.json"));
  EXPECT_EQ(Read(merged / "stats.png"), Read(whole / "stats.png"));
  EXPECT_EQ(Read(home / "precious"), "keep");
  // The same table, after the first line (the run's own plan).
  const std::string table = one.out.substr(one.out.find('\n') + 1);
  EXPECT_EQ(all.out.substr(0, all.out.rfind("\nwrote ")), table.substr(0, table.rfind("\nwrote ")));

  // Wrong parts: each refused with exit code 1, naming the file, writing nothing.
  auto altered = [&](const std::string& from, const std::string& name, auto&& change) {
    std::string text = Read(from);
    change(text);
    const std::string to = (home / name).string();
    std::ofstream(to, std::ios::binary) << text;
    return to;
  };
  const std::string cut = altered(parts[1], "cut.json", [](std::string& t) { t.resize(t.size() / 2); });
  const std::string otherRun = altered(parts[1], "other.json", [](std::string& t) {
    engine::Json j = engine::Json::parse(t);
    j["seeds"] = 3;
    t = j.dump();
  });
  const std::string lessRaces = altered(parts[1], "less.json", [](std::string& t) {
    engine::Json j = engine::Json::parse(t);
    j["races"].erase(j["races"].begin());
    t = j.dump();
  });
  const std::string otherContent = altered(parts[1], "content.json", [](std::string& t) {
    engine::Json j = engine::Json::parse(t);
    j["content"] = "0000000000000000";
    t = j.dump();
  });
  struct Case {
    std::vector<std::string> files;
    std::string message;
  };
  const Case cases[] = {
      {{parts[0], cut, parts[2], parts[3]}, cut + ": damaged, not the JSON a partial result is"},
      {{parts[0], otherRun, parts[2], parts[3]}, otherRun + ": not of the same run as " + parts[0] + ": seeds 2 there, 3 here"},
      {{parts[0], otherContent, parts[2], parts[3]}, otherContent + ": not of the same run as " + parts[0] + ": content"},
      {{parts[0], lessRaces, parts[2], parts[3]}, lessRaces + ": holds 1 of the 2 races of shard 2 of 4 (cut short?)"},
      {{parts[0], parts[1], parts[3]}, "shard 3 of 4 missing"},
      {{parts[0], parts[1], parts[2], parts[3], parts[2]}, parts[2] + ": shard 3 of 4 again (also " + parts[2] + ")"},
      {{parts[0], parts[1], parts[2], (whole / "stats.json").string()},
       (whole / "stats.json").string() + ": not a partial result of racer --stats --shard"},
      {{parts[0], (home / "nowhere.json").string()}, (home / "nowhere.json").string() + ": no such file"},
  };
  fs::remove_all(merged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Ran bad = merge(c.files);
    EXPECT_EQ(bad.exitCode, 1) << bad.out;
    const std::string err = Read(home / "stderr");
    EXPECT_NE(err.find("racer: --stats-merge: " + c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(merged / "stats.json"));
  }
}

TEST_F(StatsRun, RefusesFlagsThatDoNotFit) {
  for (const char* args : {"--stats 0", "--stats x", "--stats 2 --seed 3", "--stats 2 --races 4", "--jobs 2",
                           "--stats 1 --jobs 0", "--stats 1 --level 99", "--stats 1 --shard 0/2",
                           "--stats 1 --shard 3/2", "--stats 1 --shard 1/0", "--stats 1 --shard 2", "--stats 1 --shard a/b",
                           "--stats 1 --shard 1/2/3", "--shard 1/2", "--stats-merge a.json --stats 1",
                           "--stats-merge a.json --level 1", "--stats-merge"}) {
    SCOPED_TRACE(args);
    const Ran run = Racer(args, home);
    EXPECT_EQ(run.exitCode, 2);
    std::ifstream err(home / "stderr");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_NE(text.str().find("racer:"), std::string::npos) << text.str();
  }
  EXPECT_FALSE(fs::exists(home / "share" / "racer")) << "a refused run writes nothing";
}

// The summary of a small made-up table: places count from 1, a human who
// never crossed counts as last, the gap is a median of human minus best
// rival, and races that threw or overran are listed as problems.
TEST(StatsSummary, PlacesGapsAndProblems) {
  auto race = [](int place, double human, double rival, bool overCap = false, std::string error = "") {
    StatsRace r;
    r.level = "T";
    r.racers = 4;
    r.place = place;
    r.humanTime = human;
    r.bestRivalTime = rival;
    r.overCap = overCap;
    r.error = std::move(error);
    r.vehicles = place == 0 ? "Car>Flyer" : "Car";
    return r;
  };
  std::vector<app::StatsRow> rows = {
      {0, 0, 3, race(0, 30.0, 31.5), false, {}},  // won by 1.5 s
      {0, 0, 1, race(0, 30.0, 30.5), false, {}},  // won by 0.5 s
      {0, 0, 2, race(2, 33.0, 30.0), false, {}},  // third, 3 s behind
      {0, 0, 4, race(-1, -1, 29.0, true), false, {}},
      {0, 1, 1, race(-1, -1, -1, false, "boom"), false, {}},
      {0, 1, 2, race(-1, -1, -1, false, "the worker died of signal 11"), true, {}},
  };
  const app::StatsSummary s = app::Summarise({"T"}, 4, 120.0, rows);
  const app::StatsCell& best = s.cells[0][0];
  EXPECT_EQ(best.races, 4);
  EXPECT_EQ(best.wins, 2);
  EXPECT_DOUBLE_EQ(best.WinRate(), 0.5);
  EXPECT_DOUBLE_EQ(best.meanPlace, (1 + 1 + 3 + 4) / 4.0);
  EXPECT_EQ(best.worstPlace, 4);
  EXPECT_EQ(best.last, 1);
  ASSERT_TRUE(best.medianGap.has_value());
  EXPECT_DOUBLE_EQ(*best.medianGap, -0.5) << "median of -1.5, -0.5 and +3";
  ASSERT_EQ(best.vehicles.size(), 2u);
  EXPECT_EQ(best.vehicles[0], (std::pair<std::string, int>{"Car", 2}));
  EXPECT_EQ(s.cells[0][1].problems, 2);
  EXPECT_FALSE(s.cells[0][1].medianGap.has_value());
  ASSERT_EQ(s.problems.size(), 3u);
  // By driver, then seed: best's overrun first, then average's throw and crash.
  EXPECT_NE(s.problems[0].find("T best seed 4: still racing after 120 s"), std::string::npos) << s.problems[0];
  EXPECT_NE(s.problems[1].find("T average seed 1: threw: boom"), std::string::npos) << s.problems[1];
  EXPECT_NE(s.problems[2].find("T average seed 2: crashed: the worker died"), std::string::npos) << s.problems[2];
  const std::string table = app::FormatTable(s);
  EXPECT_NE(table.find("-0.50"), std::string::npos) << table;
}

}  // namespace
