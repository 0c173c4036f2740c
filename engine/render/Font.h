#pragma once
// Text metrics and glyph images from a TrueType font (stb_truetype). Metrics
// need no GPU, so the UI lays text out the same with or without a window.
// Sizes are pixel heights of the font's em (ascent - descent scaled to size).
//
// Inline markup: "<sprite=N>" draws cell N of the sprite sheet given to the
// layout, as a glyph one line-height tall (square unless the cell is not),
// advancing like a character. Other text between '<' and '>' is shown as is.
#include <glm/glm.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

struct GlyphMetrics {
  float advance = 0;          // pixels to the next pen position
  glm::vec2 offset{0.0f};     // top-left of the glyph box relative to pen at the baseline (y down)
  glm::vec2 size{0.0f};       // glyph box, pixels
  bool empty = true;          // whitespace and missing glyphs
};

// One placed glyph or inline sprite, pixels relative to the layout origin
// (top left of the first line).
struct PlacedGlyph {
  glm::vec4 rect{0.0f};  // x, y, w, h
  std::uint32_t codepoint = 0;
  int sprite = -1;       // sprite cell index for inline sprites, else -1
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  glm::vec2 size{0.0f};           // width of the widest line, height of all lines
  std::vector<float> lineWidths;
};

class Font {
 public:
  // Throws ContentError when the file is missing or not a font.
  static std::shared_ptr<const Font> LoadFile(const std::string& path);
  // DejaVu Sans (regular or bold), loaded once.
  static std::shared_ptr<const Font> Default(bool bold = false);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  float Ascent(float size) const;      // pixels above the baseline
  float Descent(float size) const;     // pixels below the baseline (positive)
  float LineHeight(float size) const;  // baseline to baseline
  GlyphMetrics Glyph(std::uint32_t codepoint, float size) const;
  float Kerning(std::uint32_t left, std::uint32_t right, float size) const;

  // Size of `text` (UTF-8, '\n' breaks lines) at `size` pixels. With a sheet,
  // "<sprite=N>" takes a sprite's room; without, it is measured as sprites too
  // (square, one line height) so layout does not depend on the sheet.
  glm::vec2 Measure(std::string_view text, float size) const;
  // Places glyphs; lines wider than `maxWidth` (> 0) wrap at spaces.
  TextLayout Layout(std::string_view text, float size, float maxWidth = 0,
                    const SpriteSheet* sprites = nullptr) const;

  // --- glyph atlas (signed distance field, one size for every text size) ---
  // Pixel height at which glyphs are rasterised into the atlas.
  static constexpr float kAtlasGlyphSize = 40.0f;
  static constexpr int kAtlasPadding = 5;
  struct AtlasGlyph {
    glm::vec4 uv{0.0f};      // u0, v0, u1, v1
    glm::vec2 offset{0.0f};  // bitmap top-left from the glyph box's, at kAtlasGlyphSize
    glm::vec2 size{0.0f};
    bool empty = true;
  };
  // Rasterises the glyph on first use. The atlas texture grows its version.
  const AtlasGlyph& AtlasEntry(std::uint32_t codepoint) const;
  const Texture& Atlas() const { return *atlas_; }

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Texture> atlas_;
  mutable std::unordered_map<std::uint32_t, AtlasGlyph> atlasGlyphs_;
  mutable int penX_ = 1, penY_ = 1, rowHeight_ = 0;
};

// Decodes one UTF-8 code point at `i`, advancing it; bad bytes give U+FFFD.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace engine
