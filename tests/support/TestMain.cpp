#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Nothing a test saves may land in the real data folder of whoever runs it.
  char dataHome[] = "/tmp/racer-test-XXXXXX";
  const bool ownDataHome = mkdtemp(dataHome) != nullptr;
  if (ownDataHome) setenv("XDG_DATA_HOME", dataHome, 1);
#ifdef RACER_SOURCE_CONTENT_DIR
  engine::Assets::SetContentRoot(RACER_SOURCE_CONTENT_DIR);
#endif
  // Tests check the lines they care about through Log::Capture.
  engine::Log::SetMinimumPrinted(engine::LogLevel::Warning);
  const int result = RUN_ALL_TESTS();
  if (ownDataHome) {
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
  }
  return result;
}
