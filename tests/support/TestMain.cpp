#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Nothing a test saves may land in the real data folder of whoever runs it:
  // without a private folder of our own there is no safe place, so stop.
  std::error_code noTemp;
  const std::string base = std::filesystem::temp_directory_path(noTemp).string();  // TMPDIR, else /tmp
  std::string pattern = base + "/racer-test-XXXXXX";
  std::vector<char> dataHome(pattern.begin(), pattern.end());
  dataHome.push_back('\0');
  if (noTemp || mkdtemp(dataHome.data()) == nullptr) {
    std::fprintf(stderr, "tests: cannot make a private data folder under %s (%s); not running, so that nothing "
                 "is written to the real data folder\n", base.empty() ? "$TMPDIR" : base.c_str(),
                 noTemp ? noTemp.message().c_str() : std::strerror(errno));
    return 2;
  }
  setenv("XDG_DATA_HOME", dataHome.data(), 1);
#ifdef RACER_SOURCE_CONTENT_DIR
  engine::Assets::SetContentRoot(RACER_SOURCE_CONTENT_DIR);
#endif
  // Tests check the lines they care about through Log::Capture.
  engine::Log::SetMinimumPrinted(engine::LogLevel::Warning);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(dataHome.data(), ignored);
  // An entry that runs many tests says "skipped" for a run where something
  // skipped and nothing failed (ctest reads this exit code as a skip).
  if (const char* skipExit = std::getenv("RACER_TEST_SKIP_EXIT");
      skipExit && *skipExit && result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    result = std::atoi(skipExit);
  return result;
}
