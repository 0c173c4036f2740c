#pragma once
// The 2D pass: the frame's Draw2D list (the UI's rectangles, sprites, fills
// and text) over the scene, in as few batches as textures and clips allow.
// Private to engine/render.
//
// As with the scene, the frame's batches are worked out first (Build) and
// drawn after (Submit), so an unchanged UI can be seen as such.
#include <array>
#include <cstdint>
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
  // Works out the frame's batches for a viewport of width x height whose
  // lower left corner is at `corner` in window pixels; true when they are
  // the same as the ones built before.
  bool Build(int width, int height, glm::ivec2 corner, RenderStats& stats);
  // Rows at the bottom and at the top of the viewport that the last Build's
  // opaque, full-width plain panels cover whole (an advert's banner): the
  // scene under them never shows.
  glm::ivec2 Covered() const { return pictures[static_cast<std::size_t>(current)].covered; }
  // Draws what Build worked out.
  void Submit(RenderStats& stats, TextureCache& textures);
  // The next Build does not count as the same as the one before it.
  void Forget() { forgotten = true; }

 private:
  struct UiProgram {
    GLuint id = 0;
    GLint screen, tex, glyphs;
  };
  enum UiKind { kUiShape, kUiSprite, kUiText, kUiRadial, kUiKinds };
  std::array<UiProgram, kUiKinds> ui;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;

  struct Batch {
    int kind;
    const Texture* texture;  // null: the white one
    std::uint64_t textureVersion;
    const Texture* glyphs;
    std::uint64_t glyphsVersion;
    bool clip;
    glm::ivec4 scissor;  // window pixels, when clipped
    std::size_t firstFloat, floats;
    friend bool operator==(const Batch&, const Batch&) = default;
  };
  struct Picture {
    glm::ivec4 viewport{0};
    std::vector<float> verts;
    std::vector<Batch> batches;
    int quads = 0, glyphs = 0;
    glm::ivec2 covered{0};  // bottom, top rows
  };
  std::array<Picture, 2> pictures;  // this frame's and the one before, swapped
  int current = 0;
  bool forgotten = true;
};

}  // namespace engine::detail
