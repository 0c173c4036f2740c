// Pictures go through the save's safe write: whatever is found at the
// target or its temporary file, a failed write is an error, the old
// picture stays whole, and nothing outside the folder is written through a
// link.
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "engine/persist/FaultInjection.h"
#include "engine/persist/FileAccess.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/TemporaryDataDirectory.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;

TEST(PngFile, WrittenPictureReadsBack) {
  engine::TemporaryDataDirectory dir;
  engine::PixelCanvas canvas(6, 3, engine::Color::White());
  canvas.FillRect({0, 0, 3, 3}, engine::Color::Black());
  const fs::path file = dir.Path() / "shots" / "a.png";
  canvas.WritePng(file);
  auto back = engine::Texture::LoadFile(file.string());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 6);
  EXPECT_EQ(back->GetPixel(0, 0).r, 0.0f);
  EXPECT_EQ(back->GetPixel(5, 0).r, 1.0f);
  EXPECT_FALSE(FileAccess::Exists(FileAccess::TemporaryPathFor(file)));
}

// Each case prepares the folder (an old picture is always there first),
// then the picture is written: either it replaces the old one whole, or the
// write throws and the old one, and the file outside, are untouched.
TEST(PngFile, HostilePlacesAndFailedWrites) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& target, const fs::path& outside)> prepare;
    bool written;
    const char* message;  // part of the error
  };
  const Case cases[] = {
      {"link planted at the temporary file",
       [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, FileAccess::TemporaryPathFor(t)); }, true, ""},
      {"link at the picture itself",
       [](const fs::path& t, const fs::path& o) {
         fs::remove(t);
         fs::create_symlink(o, t);
       },
       false, "symbolic link"},
      {"a pipe in the picture's place",
       [](const fs::path& t, const fs::path&) {
         fs::remove(t);
         ASSERT_EQ(::mkfifo(t.c_str(), 0666), 0);
       },
       false, "not a regular file"},
      {"a folder in the picture's place",
       [](const fs::path& t, const fs::path&) {
         fs::remove(t);
         fs::create_directory(t);
       },
       false, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TemporaryDataDirectory dir;
    const fs::path target = dir.Path() / "stats.png", outside = dir.Path() / "elsewhere.txt";
    FileAccess::WriteAtomically(outside, "keep me");
    engine::PixelCanvas(4, 4, engine::Color::Black()).WritePng(target);
    const auto before = fs::symlink_status(target).type();
    c.prepare(target, outside);
    const auto placed = fs::symlink_status(target).type();
    try {
      engine::PixelCanvas(8, 2, engine::Color::White()).WritePng(target);
      EXPECT_TRUE(c.written);
      EXPECT_EQ(engine::Texture::LoadFile(target.string())->Width(), 8);
    } catch (const engine::FileAccessError& e) {
      EXPECT_FALSE(c.written) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
      EXPECT_EQ(fs::symlink_status(target).type(), placed) << "what was there stays";
    }
    EXPECT_EQ(FileAccess::ReadAll(outside), "keep me");
    EXPECT_EQ(before, fs::file_type::regular);
  }
}

TEST(PngFile, FullDiskIsAnErrorAndKeepsTheOldPicture) {
  for (engine::FaultInjection::Call call :
       {engine::FaultInjection::Call::Write, engine::FaultInjection::Call::Sync, engine::FaultInjection::Call::Rename}) {
    engine::TemporaryDataDirectory dir;
    const fs::path target = dir.Path() / "stats.png";
    engine::PixelCanvas(4, 4, engine::Color::Black()).WritePng(target);
    const auto old = FileAccess::ReadAll(target);
    {
      engine::FaultInjection faults;
      faults.Fail(call, ENOSPC);
      EXPECT_THROW(engine::PixelCanvas(8, 2, engine::Color::White()).WritePng(target), engine::FileAccessError);
    }
    EXPECT_EQ(FileAccess::ReadAll(target), old);
    EXPECT_FALSE(FileAccess::Exists(FileAccess::TemporaryPathFor(target)));
  }
}

TEST(PngFile, SizesNoPictureHasAreRefused) {
  const std::uint8_t pixel[4] = {};
  for (auto [w, h] : {std::pair{0, 1}, {1, -1}, {65536, 65536}})
    EXPECT_THROW(engine::EncodePng(w, h, pixel), engine::DataFormatError) << w << "x" << h;
}

}  // namespace
