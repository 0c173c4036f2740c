#pragma once
// Images: textures (RGBA pixels in memory, uploaded to the GPU by the render
// system when first drawn), sprites (a rectangle of a texture) and sprite
// sheets (indexed cells, used for `<sprite=N>` in text).
//
// Textures come from PNG files (stb_image) or are generated in code, so the
// game needs no binary art: circles, rounded rectangles, flag stripes, icons.
//
// Sprite assets (content/sprites/*.json):
//   { "texture": "textures/coin.png", "rect": [x, y, w, h] }
//   { "generate": "roundedRect", "size": [64, 64], "radius": 16 }
//   { "generate": "circle", "size": 64 }     (also softDot, solid, stripes,
//                                             ring + "thickness", star, triangle)
//   { "generate": "layers", "size": [128, 128], "layers": [
//       { "shape": "circle", "color": "#f5b400", "rect": [0, 0, 128, 128] },
//       { "sprite": "sprites/Star.json", "rect": [32, 32, 64, 64], "rotation": 15 } ] }
//                                            a picture painted from shapes and
//                                            other sprites, bottom layer first
//   { "generate": "pixels", "scale": 4, "palette": {"#": "#ffffff", "o": "#ff4d4d"},
//     "rows": ["..##..", ".#oo#.", ...] }    (pixel art; other characters are clear)
// Sprite sheet assets (content/sprites/*.json, loaded as SpriteSheet):
//   { "texture": "textures/flags.png", "grid": [columns, rows] }
//   { "generate": "stripes", "cellSize": [48, 32],
//     "cells": [ { "colors": ["#0055a4", "#ffffff", "#ef4135"], "vertical": true }, ... ] }
#include <glm/glm.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Registry.h"

namespace engine {

class Texture {
 public:
  // The most any image from content may be, generated or read from a file:
  // what a phone's GPU takes as one texture, and 64 MB of pixels. Sizes
  // beyond are content errors, never allocated.
  static constexpr int kMaxSide = 4096;
  static constexpr long long kMaxPixels = static_cast<long long>(kMaxSide) * kMaxSide;

  Texture(int width, int height);  // transparent black
  // A picture painted when its pixels are first wanted (drawn, read or
  // edited), not before: what is never shown (every image of a headless
  // race, most of what the content check loads) costs its size only.
  // `paint` draws on the cleared picture, and runs once.
  Texture(int width, int height, std::function<void(Texture&)> paint);
  ~Texture();
  Texture(const Texture& other);  // a copy has no GPU handle of its own
  Texture& operator=(const Texture&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // RGBA8, rows top to bottom.
  std::vector<std::uint8_t>& Pixels() {
    Paint();
    version_ = NextVersion();
    return pixels_;
  }
  const std::vector<std::uint8_t>& Pixels() const {
    Paint();
    return pixels_;
  }
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Changes on pixel edits; no two textures share one, so it names the
  // picture (a frame that draws the same versions draws the same images).
  // Painting a picture late does not change it: the version named it already.
  std::uint64_t Version() const { return version_; }
  // Whether the pixels exist yet.
  bool Painted() const { return !paint_; }
  // Paints every picture still waiting for its pixels. A window calls it
  // between frames, so a picture loaded with a level is painted as the
  // level comes up, not in the frame of the race that first shows it.
  static void PaintWaiting();
  // Bilinear filtering when drawn scaled (off for pixel-exact icons).
  bool smooth = true;

  // Throws ContentError naming the file when it is missing, not an image, or
  // larger than kMaxSide a side (found from the header, before decoding).
  static std::shared_ptr<Texture> LoadFile(const std::string& path);

  // Generated images, anti-aliased edges, white unless a colour is given.
  static std::shared_ptr<Texture> Circle(int size, Color color = Color::White());
  static std::shared_ptr<Texture> RoundedRect(int width, int height, float radius, Color color = Color::White());
  // Soft radial falloff, for particles and blob shadows.
  static std::shared_ptr<Texture> SoftDot(int size);
  // Equal bands of colours, left to right (vertical) or top to bottom.
  static std::shared_ptr<Texture> Stripes(int width, int height, const std::vector<Color>& colors, bool vertical);
  static std::shared_ptr<Texture> Solid(int width, int height, Color color);
  // Icons: a ring `thickness` pixels wide, a five-pointed star, a triangle
  // pointing up (arrows, play buttons; rotate the quad for other directions).
  static std::shared_ptr<Texture> Ring(int size, float thickness, Color color = Color::White());
  static std::shared_ptr<Texture> Star(int size, Color color = Color::White());
  static std::shared_ptr<Texture> Triangle(int size, Color color = Color::White());

  // Opaque handle the render system keeps with the texture. A texture that
  // dies leaves its handle in ReleasedGpuHandles for the render system.
  mutable std::uint32_t gpuHandle = 0;
  mutable std::uint64_t gpuVersion = 0;
  mutable std::uint64_t gpuContext = 0;  // which context the handle belongs to

 private:
  void Paint() const {
    if (paint_) PaintNow();
  }
  void PaintNow() const;

  int width_, height_;
  mutable std::vector<std::uint8_t> pixels_;
  mutable std::function<void(Texture&)> paint_;
  std::uint64_t version_ = NextVersion();
  static std::uint64_t NextVersion();
};

// GPU handles of destroyed textures, with the context they belong to; the
// render system deletes its own at the start of each frame.
std::vector<std::pair<std::uint64_t, std::uint32_t>>& ReleasedGpuHandles();
// Contexts that are open; handles of others need no deleting.
std::vector<std::uint64_t>& LiveGpuContexts();

class Sprite {
 public:
  Sprite() = default;
  Sprite(std::shared_ptr<const Texture> texture, glm::vec4 rect);
  explicit Sprite(std::shared_ptr<const Texture> texture);  // the whole texture

  std::shared_ptr<const Texture> texture;
  glm::vec4 rect{0.0f};  // x, y, width, height in texture pixels, origin top left
  // Pixels of the edges kept unscaled when drawn larger (left, top, right, bottom).
  glm::vec4 border{0.0f};

  glm::vec2 Size() const { return {rect.z, rect.w}; }
  // UV rectangle (u0, v0, u1, v1), v down.
  glm::vec4 UV() const;
};

class SpriteSheet {
 public:
  // Cells a sheet from content may have (a sheet's pixels are one texture's).
  static constexpr int kMaxCells = 4096;

  std::shared_ptr<const Texture> texture;
  std::vector<glm::vec4> cells;  // pixel rects, index = sprite number

  int Count() const { return static_cast<int>(cells.size()); }
  bool Has(int index) const { return index >= 0 && index < Count(); }
  Sprite Cell(int index) const;  // ArgumentOutOfRangeError when out of range

  // A sheet of `colors.size()` flag cells, each of banded colours.
  struct Stripe {
    std::vector<Color> colors;
    bool vertical = true;
  };
  // ArgumentOutOfRangeError when the sheet would be larger than a texture may be.
  static std::shared_ptr<SpriteSheet> Stripes(int cellWidth, int cellHeight, const std::vector<Stripe>& cells);
};

std::shared_ptr<Sprite> LoadSprite(const Json& json, const std::string& path);
std::shared_ptr<SpriteSheet> LoadSpriteSheet(const Json& json, const std::string& path);

}  // namespace engine
