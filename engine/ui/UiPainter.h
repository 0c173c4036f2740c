#pragma once
// Turns a canvas's boxes (canvas units) into the render layer's 2D draw
// list (screen pixels). One painter per canvas per frame.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/UiRect.h"

namespace engine {

class UiPainter {
 public:
  // `alpha` (0..1) fades everything painted, the canvas's group opacity.
  explicit UiPainter(float scale, float alpha = 1.0f) : scale_(scale), alpha_(alpha) {}
  float Scale() const { return scale_; }
  float Alpha() const { return alpha_; }
  glm::vec4 ToScreen(const UiBox& canvasBox) const;

  // `quad.rect` is replaced by the box in pixels; corner radius is in
  // canvas units here and scaled with the box.
  void Quad(const UiBox& canvasBox, Quad2D quad);
  void Rect(const UiBox& canvasBox, Color color, float cornerRadius = 0);
  // A filled disc, or a ring of a tenth of the radius, centred on a canvas point.
  void Disc(glm::vec2 center, float radius, Color color, bool ring);
  // `run.rect`, `run.size` and `run.outlineWidth` are in canvas units here.
  void Text(const UiBox& canvasBox, TextRun2D run);

 private:
  float scale_;
  float alpha_;
};

}  // namespace engine
