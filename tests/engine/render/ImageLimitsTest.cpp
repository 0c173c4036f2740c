// Every size an image file can ask for is bounded before anything is
// allocated or walked: generated pictures, sprite rectangles, sheets and
// the headers of picture files. Each refusal names the file and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/render/Sprite.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string ManyColours(std::size_t n) {
  std::string list;
  for (std::size_t i = 0; i < n; ++i) list += (i ? ", " : "") + std::string("\"#ffffff\"");
  return "[" + list + "]";
}

std::string ManyCells(std::size_t n) {
  std::string list;
  for (std::size_t i = 0; i < n; ++i) list += (i ? ", " : "") + std::string(R"({"colors": ["#ff0000"]})");
  return "[" + list + "]";
}

TEST(ImageLimits, SizesBeyondATextureAreRefusedNamingTheField) {
  struct Case {
    const char* what;
    bool sheet;
    std::string json;
    const char* field;
    const char* message;
  };
  const Case cases[] = {
      {"a sprite rect of 1e30", false, R"({"generate": "solid", "size": 8, "rect": [1e30, 0, 4, 4]})", "rect",
       "inside the 8x8 texture"},
      {"a sprite rect past the texture", false, R"({"generate": "solid", "size": 8, "rect": [4, 4, 8, 8]})", "rect",
       "inside"},
      {"a layer far off the picture", false,
       R"({"generate": "layers", "size": 8, "layers": [{"shape": "solid", "rect": [1e30, -1e30, 4, 4]}]})",
       "layers[0].rect", "-8192..8192"},
      {"pixel art wider than a texture at scale 64", false,
       R"({"generate": "pixels", "scale": 64, "palette": {"#": "#ffffff"}, "rows": [")" + Repeat('#', 70000) + R"("]})",
       "rows", "at most 4096 pixels a side"},
      {"pixel art that fits unscaled only", false,
       R"({"generate": "pixels", "scale": 64, "palette": {"#": "#ffffff"}, "rows": [")" + Repeat('#', 65) + R"("]})",
       "rows", "4160x64 pixels at scale 64"},
      {"stripes of more colours than pixels", false,
       R"({"generate": "stripes", "size": 8, "colors": )" + ManyColours(5000) + "}", "colors", "at most 4096 colours"},
      {"a stripe sheet wider than a texture", true,
       R"({"generate": "stripes", "cellSize": [1024, 1024], "cells": )" + ManyCells(500) + "}", "cells",
       "500 cells of 1024 pixels"},
      {"a sheet grid of more cells than pixels", true,
       R"({"generate": "solid", "size": 8, "grid": [4096, 4096]})", "grid", "at most 4096 cells"},
      {"a sheet cell outside its texture", true, R"({"generate": "solid", "size": 8, "cells": [[0, 0, 8, 8], [0, 0, 9, 1]]})",
       "cells[1]", "inside the 8x8 texture"},
      {"a border of 1e30", false, R"({"generate": "solid", "size": 8, "border": [1e30, 0, 0, 0]})", "border",
       "0..4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const Json json = Json::parse(c.json);
      if (c.sheet) engine::LoadSpriteSheet(json, "sprites/big.json");
      else engine::LoadSprite(json, "sprites/big.json");
      ADD_FAILURE() << "loaded";
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(e.File().rfind("sprites/big.json", 0), 0u) << e.what();
      EXPECT_EQ(e.Field(), c.field) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The largest of each still loads.
  EXPECT_EQ(engine::LoadSprite(Json::parse(R"({"generate": "pixels", "scale": 64, "palette": {"#": "#ffffff"},
                                                "rows": [")" + Repeat('#', 64) + R"("]})"),
                               "sprites/ok.json")
                ->texture->Width(),
            4096);
  EXPECT_EQ(engine::LoadSpriteSheet(Json::parse(R"({"generate": "stripes", "cellSize": [48, 32], "cells": )" +
                                                ManyCells(81) + "}"),
                                    "sprites/ok.json")
                ->Count(),
            81);
}

// A small file whose header claims a huge picture is refused from the
// header, before a byte of pixels is allocated.
TEST(ImageLimits, PictureFilesAreMeasuredBeforeTheyAreDecoded) {
  const fs::path dir = fs::temp_directory_path() / ("image_limits_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto png = [](std::uint32_t w, std::uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](std::uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
    };
    be32(13);
    b += "IHDR";
    be32(w);
    be32(h);
    b += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    be32(0);                                       // the CRC is not what stops it
    return b;
  };
  for (auto [w, h] : {std::pair{16384u, 16384u}, {32768u, 1u}, {1u, 4097u}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const fs::path file = dir / "huge.png";
    std::ofstream(file, std::ios::binary) << png(w, h);
    try {
      engine::Texture::LoadFile(file.string());
      ADD_FAILURE() << "decoded";
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("4096 a side"), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

// A broken file named from many places is read once: the failure is kept
// as a success is, until the cache is cleared. A failure that comes from
// where the file was loaded (a loop of files) is not the file's own and is
// not kept.
TEST(ImageLimits, AFailedLoadIsRememberedUntilTheCacheIsCleared) {
  const fs::path root = fs::temp_directory_path() / ("asset_failures_" + std::to_string(::getpid()));
  fs::create_directories(root / "sprites");
  const std::string saved = engine::Assets::ContentRoot();
  engine::Assets::SetContentRoot(root.string());
  engine::Assets::ClearCache();
  std::ofstream(root / "sprites/bad.json") << R"({"generate": "solid", "size": 99999})";
  std::string first;
  try {
    engine::Assets::Load<engine::Sprite>("sprites/bad.json");
  } catch (const engine::ContentError& e) {
    first = e.what();
  }
  ASSERT_FALSE(first.empty());
  std::ofstream(root / "sprites/bad.json") << R"({"generate": "solid", "size": 4})";
  try {
    engine::Assets::Load<engine::Sprite>("sprites/bad.json");
    ADD_FAILURE() << "read again";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.what(), first);
  }
  engine::Assets::ClearCache();
  EXPECT_EQ(engine::Assets::Load<engine::Sprite>("sprites/bad.json")->texture->Width(), 4);

  // b shows a, a shows b: loading a fails through b; b alone fails as well,
  // for its own reason (its own loop), not for a's kept failure.
  std::ofstream(root / "sprites/a.json") << R"({"generate": "layers", "size": 4, "layers": [{"sprite": "sprites/b.json"}]})";
  std::ofstream(root / "sprites/b.json") << R"({"generate": "layers", "size": 4, "layers": [{"sprite": "sprites/a.json"}]})";
  EXPECT_THROW(engine::Assets::Load<engine::Sprite>("sprites/a.json"), engine::ContentError);
  std::ofstream(root / "sprites/a.json") << R"({"generate": "solid", "size": 4})";
  EXPECT_EQ(engine::Assets::Load<engine::Sprite>("sprites/b.json")->texture->Width(), 4)
      << "b's failure came from the loop through a, which is gone";
  engine::Assets::ClearCache();
  engine::Assets::SetContentRoot(saved);
  fs::remove_all(root);
}

}  // namespace
