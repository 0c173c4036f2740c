// Reading the picture back: the render system's ReadPixels and Screenshot.
#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/RenderSystemImpl.h"

namespace engine {

std::shared_ptr<Texture> RenderSystem::ReadPixels() {
  if (!IsOpen()) return nullptr;
  DrawFrame(true);
  // Drawn, not presented: the window may show another frame.
  impl_->compositor.WindowLost();
  // What the window shows, bars and all.
  const glm::ivec2 drawable = window_->DrawableSize();
  const int w = drawable.x, h = drawable.y;
  auto image = std::make_shared<Texture>(w, h);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  auto& px = image->Pixels();
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * stride], stride, &px[static_cast<std::size_t>(y) * stride]);
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] = 255;
  }
  return image;
}

bool RenderSystem::Screenshot(const std::string& path) {
  auto image = ReadPixels();
  if (!image) {
    Log::Errorf("screenshot '{}': no picture, the renderer is not open", path);
    return false;
  }
  try {
    WritePngFile(path, image->Width(), image->Height(), image->Pixels().data());
  } catch (const Failure& e) {
    Log::Errorf("screenshot {} not written: {}", path, e.what());
    return false;
  }
  return true;
}

}  // namespace engine
