// Pictures painted from layers of shapes and other sprites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/render/Sprite.h"

namespace {

using engine::Color;
using engine::Json;

bool Near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f &&
         std::abs(a.a - b.a) < 0.02f;
}

// The path only gives the description a file name. The text comes from the argument, so no such
// file has to exist.
std::shared_ptr<engine::Sprite> Load(const std::string& json) {
  return engine::LoadSprite(Json::parse(json), "sprites/test.json");
}

TEST(SpriteLayers, LaterLayersPaintOverEarlierOnesInTheirTurnedRectangles) {
  // The bar covers x 0..16, y 6..10 before turning. A quarter turn about its centre (8, 8) makes
  // that x 6..10, y 0..16, so it crosses both the red and the blue half.
  auto s = Load(R"({"generate": "layers", "size": [16, 16], "layers": [
      {"shape": "solid", "color": "#ff0000"},
      {"shape": "solid", "color": "#0000ff", "rect": [0, 0, 8, 16]},
      {"shape": "solid", "color": [0, 1, 0, 0.5], "rect": [0, 6, 16, 4], "rotation": 90}]})");
  const engine::Texture& t = *s->texture;
  ASSERT_EQ(t.Width(), 16);
  EXPECT_TRUE(Near(t.GetPixel(2, 1), {0, 0, 1, 1}));
  EXPECT_TRUE(Near(t.GetPixel(13, 1), {1, 0, 0, 1}));
  // The bar turned upright through the middle: half green over each side.
  EXPECT_TRUE(Near(t.GetPixel(8, 1), {0.5f, 0.5f, 0, 1}));
  EXPECT_TRUE(Near(t.GetPixel(7, 14), {0, 0.5f, 0.5f, 1}));
  // An unturned bar would have blended this pixel to (0, 0.5, 0.5).
  EXPECT_TRUE(Near(t.GetPixel(2, 8), {0, 0, 1, 1})) << "the unturned bar would be here";
}

TEST(SpriteLayers, OtherSpritesAreStretchedAndTinted) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("sprite_layers_" + std::to_string(::getpid()));
  fs::create_directories(root / "sprites");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before anything loads them.
  std::ofstream(root / "sprites/white.json") << R"({"generate": "solid", "size": [4, 4]})";
  std::ofstream(root / "sprites/self.json")
      << R"({"generate": "layers", "size": [4, 4], "layers": [{"sprite": "sprites/self.json"}]})";
  const std::string saved = engine::Assets::ContentRoot();
  engine::Assets::SetContentRoot(root.string());
  engine::Assets::ClearCache();
  // The 4x4 white sprite is stretched over the right half, x 16..32, and multiplied by the tint:
  // white times #ffcc00 gives (1, 0.8, 0). The left half has no layer and stays clear.
  auto s = Load(R"({"generate": "layers", "size": [32, 32], "layers": [
      {"sprite": "sprites/white.json", "rect": [16, 0, 16, 32], "color": "#ffcc00"}]})");
  EXPECT_TRUE(Near(s->texture->GetPixel(24, 20), {1, 0.8f, 0, 1}));
  EXPECT_EQ(s->texture->GetPixel(8, 20).a, 0.0f);
  // A sprite that names itself as a layer has to end in a content error, not in endless loading.
  EXPECT_THROW(engine::Assets::Load<engine::Sprite>("sprites/self.json"), engine::ContentError);
  // Sprites cached from the temporary folder must not outlive it, or a later test could be handed
  // one under the same path.
  engine::Assets::ClearCache();
  engine::Assets::SetContentRoot(saved);
  fs::remove_all(root);
}

// Loading paints nothing (a headless race never shows a picture): sizes
// and errors come at once, the pixels when something first wants them, and
// a picture painted late is the one its version named all along.
TEST(SpriteLayers, PicturesArePaintedWhenTheirPixelsAreFirstWanted) {
  const char* layered = R"({"generate": "layers", "size": [24, 16], "layers": [
      {"shape": "circle", "color": "#ff0000", "rect": [0, 0, 16, 16]}, {"shape": "solid", "rect": [4, 4, 8, 8], "rotation": 30}]})";
  for (const char* json : {layered, R"({"generate": "stripes", "size": [8, 4], "colors": ["#ffffff", "#000000"]})",
                           R"({"generate": "pixels", "palette": {"#": "#ffffff"}, "rows": ["##", "##"], "scale": 3})"}) {
    auto sprite = Load(json);
    const engine::Texture& t = *sprite->texture;
    EXPECT_FALSE(t.Painted()) << json;
    EXPECT_EQ(sprite->rect, glm::vec4(0, 0, t.Width(), t.Height())) << json;
    const std::uint64_t version = t.Version();
    bool anyPaint = false;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) anyPaint = anyPaint || t.GetPixel(x, y).a > 0;
    EXPECT_TRUE(anyPaint) << json;
    EXPECT_TRUE(t.Painted()) << json;
    EXPECT_EQ(t.Version(), version) << json;
  }
  EXPECT_THROW(Load(R"({"generate": "layers", "size": 8, "layers": [{"shape": "oval"}]})"), engine::ContentError);
  // A window paints what is waiting between frames, before any is drawn.
  auto waiting = Load(layered);
  engine::Texture::PaintWaiting();
  EXPECT_TRUE(waiting->texture->Painted());
}

TEST(SpriteLayers, BadLayersNameTheirPlace) {
  struct Case {
    const char* json;
    const char* field;
  };
  // The field path narrows with what is known: the list itself when empty, the layer when it has
  // neither shape nor sprite, and the exact entry when that has a zero width or the wrong type.
  for (const Case& c : {Case{R"({"generate": "layers", "layers": []})", "layers"},
                        Case{R"({"generate": "layers", "layers": [{"rect": [0, 0, 4, 4]}]})", "layers[0]"},
                        Case{R"({"generate": "layers", "layers": [{"shape": "solid"}, {"shape": "solid", "rect": [0, 0, 0, 4]}]})",
                             "layers[1].rect"},
                        Case{R"({"generate": "layers", "layers": [{"sprite": 3}]})", "layers[0].sprite"}}) {
    SCOPED_TRACE(c.json);
    // Caught by hand because the test needs the exception's field, not just its type.
    try {
      Load(c.json);
      ADD_FAILURE() << "no error";
    } catch (const engine::ContentError& e) {
      EXPECT_EQ(e.Field(), c.field);
    }
  }
  try {
    Load(R"({"generate": "layers", "layers": [{"shape": "blob"}]})");
    ADD_FAILURE() << "no error";
  } catch (const engine::ContentError& e) {
    // For an unknown shape the place is looked for in the error's file text instead of its field.
    EXPECT_NE(e.File().find("layers[0]"), std::string::npos) << e.what();
  }
}

}  // namespace
