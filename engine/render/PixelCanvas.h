#pragma once
// A picture drawn on the CPU and written as a PNG file: charts and reports
// made by tools that run without a window or a GL context. Text uses the
// same fonts and layout as the UI (Font, Draw2D::PlaceText), drawn from the
// font's distance-field atlas, so it reads the same as on screen.
//
// Coordinates are pixels, origin top left, y down. Everything is blended
// over what is there (colour alpha) and clipped to the picture.
#include <glm/glm.hpp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Draw2D.h"

namespace engine {

class PixelCanvas {
 public:
  PixelCanvas(int width, int height, Color background = Color::White());

  int Width() const { return width_; }
  int Height() const { return height_; }

  // rect: x, y, width, height.
  void FillRect(glm::vec4 rect, Color color);
  // The run's text, size, colour, alignment and box as the UI takes them.
  void Text(const TextRun2D& run);

  Color Pixel(int x, int y) const;  // transparent black outside the picture
  // RGBA8 rows top to bottom.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  // Replaces the file whole (PngFile.h); FileAccessError when it cannot be
  // written, the old file then kept.
  void WritePng(const std::filesystem::path& path) const;

 private:
  void Blend(int x, int y, Color c, float coverage);

  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
