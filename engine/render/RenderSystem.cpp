#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameGovernor.h"
#include "engine/render/Sprite.h"
#include "engine/render/SceneHold.h"
#include "engine/render/detail/Compositor.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/RenderSystemImpl.h"

namespace engine {

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() { Close(); }

// Also cleans up after a half-finished opening, and returns false so that callers can return its
// result directly.
bool RenderSystem::Fail(std::string why) {
  error_ = std::move(why);
  Log::Errorf("renderer: {}", error_);
  Close();
  return false;
}

// When already open it succeeds without looking at the options, so a new size has to go through
// SetWindowSize.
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
  impl_->ready = true;
  std::string error;
  if (!impl_->compositor.Init(window_->ContextId(), window_->Options().msaa > 1, error)) return Fail(error);
  // Frames may take the display's frame time.
  const int hz = window_->RefreshRate();
  impl_->governor = FrameGovernor({.budget = 1.0 / (hz > 0 ? hz : 60)});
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
    impl_->compositor.Destroy();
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
  // Passes on the size read back from the window, not the one asked for, because bars can make the
  // picture smaller.
  Input::SetScreenSize(Width(), Height());
}

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::CurrentOrNull();
  RenderSystem* rs = e ? e->FindSubsystem<RenderSystem>() : nullptr;
  return rs && rs->IsOpen() ? rs : nullptr;
}

void RenderSystem::SetRenderScale(RenderScale scale) {
  scale.fixed = std::clamp(scale.fixed, RenderScale::kLowest, 1.0f);
  if (scale.automatic && !scale_.automatic) impl_->governor.Reset(1.0f);
  scale_ = scale;
}

void RenderSystem::RedrawAll() { impl_->compositor.Forget(); }

double RenderSystem::StretchSeconds() const { return impl_->compositor.StretchSeconds(); }

float RenderSystem::SceneScale() const { return scale_.automatic ? impl_->governor.Scale() : scale_.fixed; }

FrameShown RenderSystem::DrawFrame(bool force) {
  window_->MakeCurrent();
  if (window_->TakeDamage()) impl_->compositor.WindowLost();
  detail::Compositor& c = impl_->compositor;
  c.TimeStretch(scale_.automatic);
  lastFrame_ = c.Compose(Camera::Main(), window_->Area(), window_->DrawableSize(), SceneScale(), SceneHold::Any(), force,
                         stats_);
  if (scale_.automatic && c.StretchSeconds() >= 0) impl_->governor.SetStretch(c.StretchSeconds());
  return lastFrame_;
}

void RenderSystem::BeginFrame() {
  // The frame before, from its start to its picture done (presented, or
  // finished for a benchmark): what the governor steers by.
  Impl& m = *impl_;
  if (m.timed && scale_.automatic) m.governor.Observe(m.frameEnd - m.frameStart);
  m.timed = false;
  // What a load brought is painted here, in the frame of the load and out
  // of the frame's time, rather than at its first upload in a race.
  if (IsOpen()) Texture::PaintWaiting();
  m.frameStart = Now();
}

void RenderSystem::Render() {
  if (!IsOpen()) return;
  const FrameShown shown = DrawFrame(false);
  if (shown == FrameShown::Unchanged) return;
  if (present) window_->Present();
  // A picture drawn but not shown is not what the window holds.
  else impl_->compositor.WindowLost();
  // Only frames that drew their scene say what the scene costs.
  impl_->frameEnd = Now();
  impl_->timed = shown == FrameShown::Drawn && impl_->frameStart > 0;
}

void RenderSystem::Finish() {
  if (!IsOpen()) return;
  gl::Finish();
  if (impl_->timed) impl_->frameEnd = Now();
}

}  // namespace engine
