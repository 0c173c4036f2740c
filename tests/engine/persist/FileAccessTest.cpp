/*
 * Checks file access on a real disk and the choice of the save directory. The file tests work in a
 * temporary data directory and look at both the content and what else is left in the folder. The
 * directory test changes environment variables through a scoped helper, so the process gets its
 * old values back.
 */
#include "engine/persist/FileAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"
#include "engine/persist/TemporaryDataDirectory.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;

// The temporary directory does not exist until something is written, so the first write has to
// create three levels of folders. Reading an absent file gives no value rather than an error.
TEST(FileAccess, AtomicWriteCreatesTheFolderAndReplacesTheWholeFile) {
  engine::TemporaryDataDirectory dir;
  const fs::path file = dir.Path() / "a" / "b" / "save.bin";
  ASSERT_FALSE(fs::exists(dir.Path()));
  EXPECT_EQ(FileAccess::ReadAll(file), std::nullopt);

  FileAccess::WriteAtomically(file, "a much longer first content");
  // Shorter on purpose: writing in place would leave "shorth longer first content".
  FileAccess::WriteAtomically(file, "short");
  EXPECT_EQ(FileAccess::ReadAll(file), "short");
  EXPECT_FALSE(fs::exists(FileAccess::TemporaryPathFor(file)));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(file.parent_path()), {}), std::vector<fs::path>{file});
}

TEST(FileAccess, FailedReplaceLeavesWhatWasThereAndNoTemporary) {
  // A non-empty folder in the file's place cannot be renamed over, even by root.
  engine::TemporaryDataDirectory dir;
  const fs::path file = dir.Path() / "save.json";
  // Writing a child turns save.json itself into a folder with something in it.
  FileAccess::WriteAtomically(file / "inner", "old");
  EXPECT_THROW(FileAccess::WriteAtomically(file, "new"), engine::FileAccessError);
  EXPECT_EQ(FileAccess::ReadAll(file / "inner"), "old");
  EXPECT_FALSE(fs::exists(FileAccess::TemporaryPathFor(file)));
}

TEST(FileAccess, RemoveAndMoveAside) {
  engine::TemporaryDataDirectory dir;
  const fs::path file = dir.Path() / "data.json";
  EXPECT_FALSE(FileAccess::Remove(file));
  FileAccess::WriteAtomically(file, "one");
  EXPECT_EQ(FileAccess::MoveAside(file, ".damaged-x"), dir.Path() / "data.json.damaged-x");
  FileAccess::WriteAtomically(file, "two");
  // The first name is taken by now, so a number is added and the earlier copy survives.
  EXPECT_EQ(FileAccess::MoveAside(file, ".damaged-x"), dir.Path() / "data.json.damaged-x-2");
  EXPECT_EQ(FileAccess::ReadAll(dir.Path() / "data.json.damaged-x"), "one");
  EXPECT_EQ(FileAccess::ReadAll(dir.Path() / "data.json.damaged-x-2"), "two");
  EXPECT_FALSE(FileAccess::Exists(file));
}

TEST(FileAccess, ReadingAFolderIsAnAccessError) {
  engine::TemporaryDataDirectory dir;
  FileAccess::CreateDirectories(dir.Path() / "data.json");
  // Unlike an absent file, which reads as no value, a folder in its place throws.
  EXPECT_THROW(FileAccess::ReadAll(dir.Path() / "data.json"), engine::FileAccessError);
}

// Sets or, given a null value, unsets a variable and puts the earlier state back when the scope
// ends. The name is kept as a bare pointer, so it must outlive the object, as a literal does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PersistentData, DirectoryFollowsXdgThenHomeAndCanBeOverridden) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(engine::PersistentData::Directory(), fs::path("/data/xdg/racer"));
  }
  // An empty or relative XDG path counts as not set, so HOME decides.
  for (const char* ignored : {"", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(engine::PersistentData::Directory(), fs::path("/home/player/.local/share/racer")) << ignored;
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  engine::PersistentData::SetDirectory("/srv/racer-save");
  EXPECT_EQ(engine::PersistentData::Directory(), fs::path("/srv/racer-save"));
  // An empty path lifts the override and also leaves the static setting clear for later tests.
  engine::PersistentData::SetDirectory({});
  EXPECT_EQ(engine::PersistentData::Directory(), fs::path("/home/player/.local/share/racer"));
}

}  // namespace
