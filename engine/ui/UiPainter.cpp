/*
 * Converts boxes and lengths from canvas units to pixels, applies the canvas opacity, and passes
 * the result to Draw2D. Rect and Disc only build a quad and go through Quad, so scale and opacity
 * are applied once; callers must not apply them beforehand.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Drawn once and shared: a soft-edged ring as wide as a tenth of its radius.
std::shared_ptr<const Sprite> RingSprite() {
  static std::shared_ptr<const Sprite> sprite = [] {
    constexpr int kSize = 128;
    auto tex = std::make_shared<Texture>(kSize, kSize);
    // The outer radius is 63 in a half-width of 64, leaving room for the soft edge inside the
    // texture.
    const float outer = kSize * 0.5f - 1.0f, inner = outer * 0.9f, c = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
        // Each factor is a one-pixel ramp centred on its edge: at distance 62.5 the outer one is
        // 1, at 63 it is 0.5, at 63.5 it is 0.
        float a = std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
        tex->SetPixel(x, y, {1, 1, 1, a});
      }
    return std::make_shared<const Sprite>(std::move(tex));
  }();
  return sprite;
}

}  // namespace

glm::vec4 UiPainter::ToScreen(const UiBox& b) const {
  UiBox s = b.Scaled(scale_);
  return {s.min.x, s.min.y, s.Size().x, s.Size().y};
}

void UiPainter::Quad(const UiBox& canvasBox, Quad2D quad) {
  quad.rect = ToScreen(canvasBox);
  quad.cornerRadius *= scale_;
  quad.color.a *= alpha_;
  Draw2D::Quad(quad);
}

void UiPainter::Rect(const UiBox& canvasBox, Color color, float cornerRadius) {
  Quad2D q;
  q.color = color;
  q.cornerRadius = cornerRadius;
  Quad(canvasBox, std::move(q));
}

// Without a ring, a corner radius of half the box's side rounds the square into a disc.
void UiPainter::Disc(glm::vec2 center, float radius, Color color, bool ring) {
  UiBox box{center - glm::vec2(radius), center + glm::vec2(radius)};
  Quad2D q;
  q.color = color;
  if (ring) q.sprite = RingSprite();
  else q.cornerRadius = radius;
  Quad(box, std::move(q));
}

void UiPainter::Text(const UiBox& canvasBox, TextRun2D run) {
  run.rect = ToScreen(canvasBox);
  run.size *= scale_;
  run.outlineWidth *= scale_;
  run.color.a *= alpha_;
  run.outlineColor.a *= alpha_;
  Draw2D::Text(run);
}

}  // namespace engine
