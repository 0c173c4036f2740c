// The data folder's lock: held by one game at a time, and on a folder that
// takes no new file (read-only media) a lock that holds nothing, so a
// valid save on such media still plays. Root ignores permissions, so the
// refusals come from the fault-injecting file layer.
#include "engine/persist/DataDirectoryLock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/persist/FaultInjection.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

TEST(DataDirectoryLock, AFolderThatTakesNoFilePlaysWithoutTheLockOtherFailuresStop) {
  struct Case {
    const char* what;
    int error;  // 0: nothing refused
    enum { Held, ReadOnly, Fails } outcome;
  };
  const Case cases[] = {
      {"a writable folder", 0, Case::Held},
      {"read-only media", EROFS, Case::ReadOnly},
      {"no permission", EACCES, Case::ReadOnly},
      {"a broken disk", EIO, Case::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::TemporaryDataDirectory data;
    engine::FileAccess::WriteAtomically(data.Path() / "data.json", "{}");  // the save that is there
    engine::FaultInjection faults;
    if (c.error) faults.Fail(engine::FaultInjection::Call::Open, c.error);
    long holder = -1;
    try {
      auto lock = engine::DataDirectoryLock::TryAcquire(data.Path(), holder);
      ASSERT_NE(lock, nullptr);
      EXPECT_NE(c.outcome, Case::Fails);
      EXPECT_EQ(lock->ReadOnly(), c.outcome == Case::ReadOnly);
      EXPECT_EQ(holder, 0);
      if (c.outcome == Case::ReadOnly) {
        EXPECT_NE(lock->Problem().find("game.lock"), std::string::npos) << lock->Problem();
        EXPECT_FALSE(engine::FileAccess::Exists(data.Path() / engine::DataDirectoryLock::fileName));
      } else {
        // Held: a second copy is told.
        long other = 0;
        EXPECT_EQ(engine::DataDirectoryLock::TryAcquire(data.Path(), other), nullptr);
        EXPECT_GT(other, 0);
      }
    } catch (const engine::FileAccessError& e) {
      EXPECT_EQ(c.outcome, Case::Fails) << e.what();
    }
  }
}

}  // namespace
