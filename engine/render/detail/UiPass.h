#pragma once
// The 2D pass: the frame's Draw2D list (the UI's rectangles, sprites, fills
// and text) over the scene, in as few batches as textures and clips allow.
// Private to engine/render.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/detail/GpuCommon.h"

namespace engine::detail {

class UiPass {
 public:
  bool Init(std::string& error);
  void Destroy();
  // Into a viewport of width x height whose lower left corner is at `corner`
  // in window pixels.
  void Draw(int width, int height, glm::ivec2 corner, RenderStats& stats, TextureCache& textures);

 private:
  struct UiProgram {
    GLuint id = 0;
    GLint screen, tex, glyphs;
  };
  enum UiKind { kUiShape, kUiSprite, kUiText, kUiRadial, kUiKinds };
  std::array<UiProgram, kUiKinds> ui;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  std::vector<float> uiVerts;  // per-frame scratch
};

}  // namespace engine::detail
