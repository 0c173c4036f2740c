// Every seed of the fuzz corpus and every input a fuzzer ever found goes
// through the fuzzed entry points in the ordinary (sanitizer) tests, so a
// finding, once fixed, stays fixed without a fuzzer at hand.
//
//   fuzz/corpus/<target>/       seeds: real saves, edge streams, label texts
//   fuzz/regressions/<target>/  what a fuzzer found, one file per finding
//   content/scenes, content/templates: the content target's seeds
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(RACER_SOURCE_CONTENT_DIR).parent_path();

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path());
  return out;
}

const std::map<std::string, std::function<void(std::string_view)>>& Targets() {
  static const std::map<std::string, std::function<void(std::string_view)>> targets = {
      {"save_stream", fuzz::SaveStream}, {"save_json", fuzz::SaveJson}, {"content", fuzz::Content}, {"markup", fuzz::Markup},
      {"image", fuzz::Image}, {"replay", fuzz::Replay}};
  return targets;
}

TEST(FuzzReplay, EverySeedAndEveryFindingGoesThroughItsTarget) {
  std::map<std::string, int> replayed;
  for (const auto& [name, target] : Targets()) {
    std::vector<fs::path> inputs = FilesIn(kSource / "fuzz" / "corpus" / name);
    for (const fs::path& p : FilesIn(kSource / "fuzz" / "regressions" / name)) inputs.push_back(p);
    if (name == "content")
      for (const char* dir : {"content/scenes", "content/templates"})
        for (const fs::path& p : FilesIn(kSource / dir)) inputs.push_back(p);
    if (name == "image")
      for (const char* dir : {"content/sprites", "content/spritesheets"})
        for (const fs::path& p : FilesIn(kSource / dir)) inputs.push_back(p);
    for (const fs::path& p : inputs) {
      SCOPED_TRACE(p.string());
      target(Bytes(p));  // a sanitizer report or a broken promise ends the test run
      ++replayed[name];
    }
  }
  for (const auto& [name, target] : Targets()) EXPECT_GT(replayed[name], 5) << name << " has hardly any seeds";
}

// Every folder under fuzz/ names a target, so a finding is never filed where
// nothing replays it.
TEST(FuzzReplay, EveryCorpusAndRegressionFolderBelongsToATarget) {
  for (const char* kind : {"corpus", "regressions"})
    for (const auto& e : fs::directory_iterator(kSource / "fuzz" / kind))
      if (e.is_directory()) EXPECT_TRUE(Targets().count(e.path().filename().string())) << e.path();
}

}  // namespace
