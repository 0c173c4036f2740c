// Pictures drawn without a GL context: blended, clipped rectangles with
// partly covered edges, and text from the font atlas inside its box.
#include <gtest/gtest.h>

#include "engine/render/PixelCanvas.h"

namespace {

using engine::Color;

TEST(PixelCanvas, RectanglesBlendCoverEdgesAndClip) {
  engine::PixelCanvas c(8, 4, Color::White());
  c.FillRect({1, 0, 2.5f, 1}, Color::Black());      // pixels 1, 2 whole, 3 half
  c.FillRect({-5, 2, 100, 5}, {1, 0, 0, 0.5f});      // off every edge: clipped
  EXPECT_EQ(c.Pixel(0, 0), Color::White());
  EXPECT_EQ(c.Pixel(1, 0).r, 0.0f);
  EXPECT_EQ(c.Pixel(2, 0).r, 0.0f);
  EXPECT_NEAR(c.Pixel(3, 0).r, 0.5f, 0.01f);
  EXPECT_EQ(c.Pixel(4, 0), Color::White());
  EXPECT_NEAR(c.Pixel(7, 3).r, 1.0f, 0.01f);
  EXPECT_NEAR(c.Pixel(7, 3).g, 0.5f, 0.01f);
  EXPECT_EQ(c.Pixel(7, 3).a, 1.0f);
  EXPECT_EQ(c.Pixel(99, 0), Color::Clear()) << "outside reads clear";
}

TEST(PixelCanvas, TextInksItsBoxOnly) {
  engine::PixelCanvas c(120, 40, Color::White());
  engine::TextRun2D run;
  run.text = "H1";
  run.rect = {10, 5, 60, 30};
  run.size = 24;
  run.color = Color::Black();
  c.Text(run);
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool dark = c.Pixel(x, y).r < 0.5f;
      const bool in = x >= 10 && x < 70 && y >= 5 && y < 35;
      (in ? inside : outside) += dark;
    }
  EXPECT_GT(inside, 40) << "the strokes of H and 1";
  EXPECT_EQ(outside, 0);
}

}  // namespace
