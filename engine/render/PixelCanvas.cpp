#include "engine/render/PixelCanvas.h"

#include <algorithm>
#include <cmath>


#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/PngFile.h"

namespace engine {
namespace {

// Rounds to the nearest step instead of cutting off, so 0.5 becomes 128; out-of-range values are
// clamped before the cast.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Needs b greater than a, or the division fails; Text ensures this with its lower limit on
// smoothing.
float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The atlas's alpha (the distance field) at texture coordinates u, v.
float SampleField(const Texture& atlas, float u, float v) {
  // Texel centres lie at half positions, so the shift puts them on whole numbers: u 0.375 in an
  // atlas 4 wide gives exactly 1, and texel 1 is read unmixed.
  const float x = u * static_cast<float>(atlas.Width()) - 0.5f;
  const float y = v * static_cast<float>(atlas.Height()) - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int px, int py) {
    // Past the border the edge texel repeats, so the x0 + 1 and y0 + 1 neighbours stay inside the
    // pixel array.
    px = std::clamp(px, 0, atlas.Width() - 1);
    py = std::clamp(py, 0, atlas.Height() - 1);
    return static_cast<float>(atlas.Pixels()[(static_cast<std::size_t>(py) * atlas.Width() + px) * 4 + 3]) / 255.0f;
  };
  const float top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
  const float bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

// A size below 1 becomes 1, so the buffer is never empty. pixels_ is sized from width_ and
// height_, so those must stay declared before it.
PixelCanvas::PixelCanvas(int width, int height, Color background)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4) {
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = Byte(background.r);
    pixels_[i + 1] = Byte(background.g);
    pixels_[i + 2] = Byte(background.b);
    pixels_[i + 3] = Byte(background.a);
  }
}

void PixelCanvas::Blend(int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  const float under = static_cast<float>(p[3]) / 255.0f;
  // Half-covering white over opaque black gives alpha 1 and colour 0.5. Over a fully transparent
  // pixel the division returns the new colour unchanged, so the colour hidden beneath does not
  // bleed in.
  const float outA = a + under * (1 - a);
  auto mix = [&](std::uint8_t& channel, float over) {
    const float below = static_cast<float>(channel) / 255.0f;
    channel = Byte(outA > 0 ? (over * a + below * under * (1 - a)) / outA : 0.0f);
  };
  mix(p[0], c.r);
  mix(p[1], c.g);
  mix(p[2], c.b);
  p[3] = Byte(outA);
}

void PixelCanvas::FillRect(glm::vec4 r, Color color) {
  // Partly covered edge pixels get their share, so bars of fractional
  // height still line up with their scale.
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.z, y1 = r.y + r.w;
  // The bounds are cut to the picture before looping, so a huge rectangle costs no more than the
  // picture's own pixels.
  for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y) {
    // The part of this row inside the rectangle: with edges at 2.25 and 4, row 2 gets 0.75 and row
    // 3 gets 1. Multiplied by the column's share it is the covered area.
    const float cy = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
    for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(width_, static_cast<int>(std::ceil(x1))); ++x) {
      const float cx = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
      Blend(x, y, color, cx * cy);
    }
  }
}

void PixelCanvas::Text(const TextRun2D& run) {
  if (run.text.empty() || run.size <= 0 || run.color.a <= 0) return;
  std::shared_ptr<const Font> font = run.font ? run.font : Font::Default(run.bold);
  const TextLayout layout = Draw2D::PlaceText(run);
  const float k = run.size / Font::kAtlasGlyphSize;
  // As the UI's text shader: the edge at 0.5 of the field, softened over
  // about one pixel.
  const float perPixel = (128.0f / static_cast<float>(Font::kAtlasPadding)) / 255.0f / k;
  // Larger text needs a narrower ramp in field units. The lower limit keeps the ramp from closing
  // up, and the upper one keeps tiny text within 0.25 to 0.75 of the field.
  const float smoothing = std::clamp(0.7f * perPixel, 0.01f, 0.25f);
  for (const PlacedGlyph& g : layout.glyphs) {
    // Glyphs that stand for a sprite are skipped, leaving their space blank.
    if (g.sprite >= 0) continue;
    const Font::AtlasGlyph& a = font->AtlasEntry(g.codepoint);
    if (a.empty) continue;
    const Texture& atlas = font->Atlas();
    const glm::vec4 box{g.rect.x + a.offset.x * k, g.rect.y + a.offset.y * k, a.size.x * k, a.size.y * k};
    for (int y = static_cast<int>(std::floor(box.y)); y < static_cast<int>(std::ceil(box.y + box.w)); ++y) {
      for (int x = static_cast<int>(std::floor(box.x)); x < static_cast<int>(std::ceil(box.x + box.z)); ++x) {
        const float s = (static_cast<float>(x) + 0.5f - box.x) / box.z;
        const float t = (static_cast<float>(y) + 0.5f - box.y) / box.w;
        // Pixels are tested at their centres. One outside the box would sample beyond this glyph's
        // area of the atlas.
        if (s < 0 || s > 1 || t < 0 || t > 1) continue;
        const float d = SampleField(atlas, a.uv.x + (a.uv.z - a.uv.x) * s, a.uv.y + (a.uv.w - a.uv.y) * t);
        Blend(x, y, run.color, Smoothstep(0.5f - smoothing, 0.5f + smoothing, d));
      }
    }
  }
}

Color PixelCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void PixelCanvas::WritePng(const std::filesystem::path& path) const { WritePngFile(path, width_, height_, pixels_.data()); }

}  // namespace engine
