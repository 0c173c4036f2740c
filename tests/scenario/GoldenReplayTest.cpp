// The golden replays: one recorded race per look of level, kept in
// tests/golden/ and played again here on the current physics, AI and
// content. A change that alters any of those races fails here with the
// first step at which a racer was elsewhere, so such a change is a
// decision: when it is meant, re-record them all with
//
//   bash scripts/golden.sh
//
// A recording is played even when the content's version has moved on: a
// content change that leaves the races as they were passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/persist/FileAccess.h"
#include "game/session/ReplayRun.h"

namespace {

namespace fs = std::filesystem;
const std::string kContent = RACER_SOURCE_CONTENT_DIR;
const fs::path kGolden = fs::path(RACER_SOURCE_CONTENT_DIR).parent_path() / "tests" / "golden";

std::vector<std::string> GoldenFiles() {
  std::vector<std::string> names;
  if (fs::is_directory(kGolden))
    for (const auto& e : fs::directory_iterator(kGolden))
      if (e.path().extension() == ".replay") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, PlaysAsRecorded) {
  const fs::path file = kGolden / (GetParam() + ".replay");
  const Replay recorded = DecodeReplay(*engine::FileAccess::ReadAll(file, Replay::kMaxBytes));
  const ReplayVerdict verdict = ReplayHeadless(kContent, recorded);
  std::string report;
  for (const std::string& m : verdict.mismatches) report += "\n  " + m;
  EXPECT_TRUE(verdict.Matches()) << file.filename().string() << " (" << recorded.line << ") no longer plays as recorded:"
                                 << report << "\nIf the change is meant, re-record: bash scripts/golden.sh";
}

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenReplay, ::testing::ValuesIn(GoldenFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Each look of level has its recording (a missing one would pass unseen).
TEST(GoldenReplays, OnePerLookOfLevel) {
  const std::vector<std::string> files = GoldenFiles();
  for (const char* level : {"Track01", "Track02", "Track03", "Track04", "Track05", "Track06"})
    EXPECT_NE(std::find(files.begin(), files.end(), level), files.end()) << level;
}

}  // namespace
