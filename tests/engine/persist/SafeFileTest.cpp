// The backup is the file's last good version however it is kept (a second
// name where the disk has them, a copy where it has not), and a save of the
// bytes the file already holds changes nothing on the disk.
#include "engine/persist/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "engine/persist/FaultInjection.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

namespace fs = std::filesystem;
using engine::FaultInjection;
using engine::FileAccess;

TEST(SafeFile, TheBackupIsTheLastGoodVersionAndTheSameBytesWriteNothing) {
  for (const bool secondNames : {true, false}) {
    SCOPED_TRACE(secondNames ? "a disk with hard links" : "a disk without them");
    engine::TemporaryDataDirectory dir;
    const engine::SafeFile file(dir.Path() / "save.json",
                                [](std::string_view bytes, std::string&) { return !bytes.empty(); });
    FaultInjection faults;
    if (!secondNames) faults.Fail(FaultInjection::Call::Link, EPERM);
    file.Save("one");
    file.Save("two");
    file.Save("three");
    EXPECT_EQ(FileAccess::ReadAll(file.Path()), "three");
    // The file was replaced, not written into: the backup kept its bytes.
    EXPECT_EQ(FileAccess::ReadAll(file.BackupPath()), "two");

    const int before = faults.Points();
    file.Save("three");
    EXPECT_EQ(faults.Points(), before) << "nothing to write";
    EXPECT_EQ(FileAccess::ReadAll(file.BackupPath()), "two") << "the version before stays the backup";
    // Without a good backup the same bytes still get one.
    FileAccess::WriteAtomically(file.BackupPath(), "");
    file.Save("three");
    EXPECT_EQ(FileAccess::ReadAll(file.BackupPath()), "three");
    FileAccess::WriteAtomically(file.BackupPath(), "two");

    // A damaged file is moved aside, never made the backup.
    FileAccess::WriteAtomically(file.Path(), "");
    file.Save("four");
    EXPECT_EQ(FileAccess::ReadAll(file.Path()), "four");
    EXPECT_EQ(FileAccess::ReadAll(file.BackupPath()), "two");
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      ++files;
      EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
    }
    EXPECT_EQ(files, 4) << "the file, its backup and the damaged file and backup";
  }
}

// Files written together are each whole at a power cut, old or new, and all
// new on the disk once the last of them is written.
TEST(SafeFile, FilesWrittenTogetherReachTheDiskWhenTheyAreAllWritten) {
  for (const bool cutBeforeTheEnd : {true, false}) {
    SCOPED_TRACE(cutBeforeTheEnd ? "cut while writing" : "cut after");
    engine::TemporaryDataDirectory dir;
    const fs::path a = dir.Path() / "Persistent" / "a.json", b = dir.Path() / "b.json";
    const auto any = [](std::string_view bytes, std::string&) { return !bytes.empty(); };
    engine::SafeFile(a, any).Save("old a");
    engine::SafeFile(b, any).Save("old b");
    {
      FaultInjection faults;
      {
        FileAccess::Together together;
        engine::SafeFile(a, any).Save("new a");
        engine::SafeFile(b, any).Save("new b");
        if (cutBeforeTheEnd) faults.PowerCutNow(FaultInjection::PowerCut::GarbleUnsynced);
      }
      if (!cutBeforeTheEnd) faults.PowerCutNow(FaultInjection::PowerCut::GarbleUnsynced);
    }
    const char* const state = cutBeforeTheEnd ? "old" : "new";
    EXPECT_EQ(FileAccess::ReadAll(a), std::string(state) + " a");
    EXPECT_EQ(FileAccess::ReadAll(b), std::string(state) + " b");
  }
}

}  // namespace
