#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/GpuCommon.h"
#include "engine/render/detail/ScenePass.h"
#include "engine/render/detail/UiPass.h"


namespace engine {

struct RenderSystem::Impl {
  detail::TextureCache textures;
  detail::ScenePass scene;
  detail::UiPass ui;
  bool ready = false;  // GL objects exist in the window's context
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() { Close(); }

bool RenderSystem::Fail(std::string why) {
  error_ = std::move(why);
  Log::Errorf("renderer: {}", error_);
  Close();
  return false;
}

bool RenderSystem::Open(const WindowOptions& options) {
  if (IsOpen()) return true;
  std::string error;
  Engine* engine = Engine::CurrentOrNull();
  std::shared_ptr<Window> window =
      engine ? engine->Subsystem<Platform>().OpenWindow(options, error) : Window::Open(options, error);
  if (!window) return Fail(error);
  return Open(std::move(window));
}

bool RenderSystem::Open(std::shared_ptr<Window> window) {
  if (IsOpen()) return true;
  if (!window) return Fail("no window to draw into");
  window_ = std::move(window);
  window_->MakeCurrent();
  const char* missing = nullptr;
  if (!gl::Load(Window::GlProcAddress(), &missing)) return Fail(std::string("OpenGL ES function missing: ") + missing);
  impl_->textures = detail::TextureCache(window_->ContextId());
  impl_->textures.Init();
  impl_->ready = true;
  std::string error;
  if (!impl_->scene.Init(error) || !impl_->ui.Init(error)) return Fail(error);
  Input::SetScreenSize(Width(), Height());
  Log::Infof("renderer: {} ({}), {}x{}", reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)),
             reinterpret_cast<const char*>(gl::GetString(GL_VERSION)), Width(), Height());
  error_.clear();
  return true;
}

void RenderSystem::Close() {
  if (!window_) return;
  if (impl_->ready) {
    window_->MakeCurrent();
    impl_->scene.Destroy();
    impl_->ui.Destroy();
    impl_->textures.Destroy();
    impl_->ready = false;
  }
  // The window closes with its last owner: the renderer is the one that keeps it.
  window_.reset();
}

bool RenderSystem::IsOpen() const { return window_ && impl_->ready; }

int RenderSystem::Width() const { return window_ ? window_->Area().width : 0; }

int RenderSystem::Height() const { return window_ ? window_->Area().height : 0; }

void RenderSystem::SetWindowSize(int width, int height) {
  if (!window_) return;
  window_->SetSize(width, height);
  Input::SetScreenSize(Width(), Height());
}

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::CurrentOrNull();
  RenderSystem* rs = e ? e->FindSubsystem<RenderSystem>() : nullptr;
  return rs && rs->IsOpen() ? rs : nullptr;
}

void RenderSystem::DrawFrame() {
  stats_ = {};
  window_->MakeCurrent();
  impl_->textures.ReleaseDead();
  const GameArea area = window_->Area();
  const glm::ivec2 drawable = window_->DrawableSize();
  const int w = area.width, h = area.height;
  // GL counts rows from the bottom.
  const glm::ivec2 corner(area.x, drawable.y - area.y - area.height);
  const bool bars = w != drawable.x || h != drawable.y;
  if (bars) {
    // Black beside the picture; the scene's own clears keep to the picture.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(corner.x, corner.y, w, h);
  }
  gl::Viewport(corner.x, corner.y, w, h);
  if (const Camera* camera = Camera::Main()) {
    impl_->scene.Draw(*camera, w, h, stats_, impl_->textures);
  } else {
    // No camera: an empty background, like a phone's splash colour.
    const RenderSettings& look = RenderSettings::Current();
    gl::ClearColor(look.skyHorizonColor.r, look.skyHorizonColor.g, look.skyHorizonColor.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (bars) gl::Disable(GL_SCISSOR_TEST);
  impl_->ui.Draw(w, h, corner, stats_, impl_->textures);
}

void RenderSystem::Render() {
  if (!IsOpen()) return;
  DrawFrame();
  if (present) window_->Present();
}

void RenderSystem::Finish() {
  if (IsOpen()) gl::Finish();
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() {
  if (!IsOpen()) return nullptr;
  DrawFrame();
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

