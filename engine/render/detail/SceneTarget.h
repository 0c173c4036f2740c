#pragma once
// An offscreen picture of the 3D scene (colour and depth): drawn smaller
// than the window when frames run late, and kept while the scene stands
// still behind a card, then copied onto the window under the UI. Private
// to engine/render.
#include <glm/glm.hpp>
#include <string>

#include "engine/render/detail/Gl.h"

namespace engine::detail {

class SceneTarget {
 public:
  // Room for a picture of up to width x height pixels; false (and why) when
  // the driver refuses.
  bool Reserve(int width, int height, std::string& error);
  void Destroy();
  bool Ready() const { return fbo_ != 0; }
  // Draws go into its lower left width x height from here on.
  void BindForDrawing(int width, int height);
  // Copies its lower left `from` pixels over the window framebuffer's
  // rectangle at `corner` (GL's lower left) of `to` pixels, smoothly when
  // the sizes differ.
  void CopyTo(GLuint window, glm::ivec2 from, glm::ivec2 corner, glm::ivec2 to) const;
  // Keeps the window framebuffer's `size` pixels at `corner` in its lower
  // left: a picture drawn straight into the window, kept pixel for pixel
  // (drawing it again here could differ on the odd edge pixel, the window's
  // rows running the other way).
  void CopyFrom(GLuint window, glm::ivec2 corner, glm::ivec2 size) const;

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  glm::ivec2 size_{0};
};

}  // namespace engine::detail
