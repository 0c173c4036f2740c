// Two copies of the game on one data folder: the second is refused with a
// clear message and a non-zero exit code, headless or not, and a copy that
// was killed leaves nothing that blocks the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/RunGame.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

using app_test::RunGame;

// The process id the lock file names, once the game holds it.
bool WaitForLock(const std::string& lockFile, pid_t pid) {
  for (int i = 0; i < 600; ++i) {
    std::ifstream in(lockFile);
    long id = 0;
    if (in >> id && id == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SecondCopy, IsRefusedWhileTheFirstPlaysAndAKilledCopyBlocksNothing) {
  engine::TemporaryDataDirectory data;
  const std::string dir = data.Path().string();
  int firstOutput = -1;
  const pid_t first = app_test::Spawn({"--headless", "--races", "1000000", "--data-dir", dir}, firstOutput);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForLock(dir + "/game.lock", first));

  for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless", "--races", "1", "--data-dir", dir},
                                               std::vector<std::string>{"--data-dir", dir}}) {
    const app_test::Run second = RunGame(args);
    EXPECT_EQ(second.exitCode, 4) << second.output;
    EXPECT_NE(second.output.find("racer: the game is already running with the data folder " + dir + " (process " +
                                 std::to_string(first) + ")"),
              std::string::npos)
        << second.output;
  }

  kill(first, SIGKILL);
  const app_test::Run killed = app_test::Finish(first, firstOutput);
  EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
  const app_test::Run next = RunGame({"--headless", "--races", "1", "--data-dir", dir});
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_NE(next.output.find("race 1:"), std::string::npos) << next.output;
}

}  // namespace
