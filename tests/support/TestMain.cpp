#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef RACER_SOURCE_CONTENT_DIR
  engine::Assets::SetContentRoot(RACER_SOURCE_CONTENT_DIR);
#endif
  // Tests check the lines they care about through Log::Capture.
  engine::Log::SetMinimumPrinted(engine::LogLevel::Warning);
  return RUN_ALL_TESTS();
}
