#include "engine/render/detail/Compositor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine::detail {

bool Compositor::Init(std::uint64_t contextId, bool multisampled, std::string& error) {
  textures_ = TextureCache(contextId);
  textures_.Init();
  if (!scene_.Init(error) || !ui_.Init(error)) return false;
  GLint fbo = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  window_ = static_cast<GLuint>(fbo);
  // A multisampled window cannot take a copy of a plain picture: its scene
  // is drawn straight into it, at full size, every time it changes.
  canOffscreen_ = !multisampled;
  Forget();
  return true;
}

void Compositor::Destroy() {
  target_.Destroy();
  scene_.Destroy();
  ui_.Destroy();
  textures_.Destroy();
  *this = Compositor();
}

void Compositor::Forget() {
  scene_.Forget();
  ui_.Forget();
  kept_ = false;
  shown_ = false;
}

FrameShown Compositor::Compose(const Camera* camera, GameArea area, glm::ivec2 drawable, float scale, bool holdScene,
                               bool force, RenderStats& stats) {
  textures_.ReleaseDead();
  const int w = area.width, h = area.height;
  if (!canOffscreen_) scale = 1.0f;
  const glm::ivec2 sceneSize(std::clamp(static_cast<int>(std::lround(static_cast<float>(w) * scale)), 1, std::max(w, 1)),
                             std::clamp(static_cast<int>(std::lround(static_cast<float>(h) * scale)), 1, std::max(h, 1)));
  // GL counts rows from the bottom.
  const glm::ivec2 corner(area.x, drawable.y - area.y - area.height);
  // The UI first: rows it covers whole are left out of the scene.
  RenderStats uiStats;
  const bool uiSame = ui_.Build(w, h, corner, uiStats);
  const glm::ivec2 covered = ui_.Covered();
  const bool sameLayout = area == area_ && drawable == drawable_ && sceneSize == sceneSize_ && covered == covered_;
  area_ = area;
  drawable_ = drawable;
  sceneSize_ = sceneSize;
  covered_ = covered;
  // Held, a kept picture of the right size is this frame's scene, and the
  // scene is not even looked at; without one the scene is drawn now, and
  // kept. The projection takes the area's own shape: a smaller picture is
  // the same view with fewer pixels.
  const bool held = holdScene && canOffscreen_ && kept_ && keptSize_ == sceneSize && keptCovered_ == covered;
  const bool keepNow = holdScene && canOffscreen_ && !held;
  const bool sceneSame = held || (scene_.Gather(camera, w, h) && sameLayout);
  if (!force && !keepNow && shown_ && sceneSame && uiSame) {
    stats = lastStats_;
    return FrameShown::Unchanged;
  }

  const bool bars = w != drawable.x || h != drawable.y;
  gl::BindFramebuffer(GL_FRAMEBUFFER, window_);
  if (bars) {
    // Black beside the picture.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, drawable.x, drawable.y);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  FrameShown shown = FrameShown::Drawn;
  // The rows of the area the scene shows in (window pixels): what the UI
  // does not cover.
  const int shownRows = std::max(0, h - covered.x - covered.y);
  const bool cut = covered != glm::ivec2(0);
  std::string error;
  const glm::ivec2 full(w, h);
  const bool scaled = sceneSize != full;
  // A smaller picture is drawn offscreen and stretched over the window; a
  // full-size one straight into the window, and kept once it stands still.
  const bool offscreen = canOffscreen_ && (scaled || sceneSame || keepNow) && target_.Reserve(w, h, error);
  // A copy over the window keeps to the rows the UI leaves (a blit obeys
  // the scissor), sampled as the whole picture would be.
  auto copyOver = [&] {
    if (cut) {
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(corner.x, corner.y + covered.x, w, shownRows);
    } else {
      gl::Disable(GL_SCISSOR_TEST);
    }
    target_.CopyTo(window_, sceneSize, corner, full);
    gl::Disable(GL_SCISSOR_TEST);
  };
  if (offscreen && kept_ && sceneSame && keptSize_ == sceneSize && keptCovered_ == covered) {
    shown = FrameShown::SceneKept;
    copyOver();
  } else if (offscreen && scaled) {
    gl::Disable(GL_SCISSOR_TEST);
    target_.BindForDrawing(sceneSize.x, sceneSize.y);
    if (cut) {
      // In the smaller picture's rows, and a row short again for the
      // stretch's filter, which reads a row beyond each one it draws.
      const float k = static_cast<float>(sceneSize.y) / static_cast<float>(std::max(h, 1));
      const int bottom = std::max(0, static_cast<int>(std::floor(static_cast<float>(covered.x) * k)) - 1);
      const int top = std::max(0, static_cast<int>(std::floor(static_cast<float>(covered.y) * k)) - 1);
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(0, bottom, sceneSize.x, std::max(0, sceneSize.y - bottom - top));
    }
    sceneStats_ = {};
    scene_.Submit(sceneStats_, textures_);
    gl::Disable(GL_SCISSOR_TEST);
    kept_ = true;
    keptSize_ = sceneSize;
    keptCovered_ = covered;
    if (timeStretch_ && --untilTimed_ <= 0) {
      // The scene finished first, so the clock sees the stretch alone. A
      // few times at first, then seldom: each costs the frame a wait.
      gl::Finish();
      const auto start = std::chrono::steady_clock::now();
      copyOver();
      gl::Finish();
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The first stretch builds the driver's code for it: the least of
      // the first few is its cost, then a slow follow (a stretch the
      // machine slowed once is not its cost).
      static constexpr int kFirst = 4, kEvery = 240;
      if (timedCount_ < kFirst) {
        firstLeast_ = timedCount_ == 0 ? took : std::min(firstLeast_, took);
        if (++timedCount_ == kFirst) stretch_ = firstLeast_;
      } else {
        stretch_ = std::min(took, stretch_ * 0.75 + took * 0.25);
      }
      untilTimed_ = timedCount_ < kFirst ? 1 : kEvery;
    } else {
      copyOver();
    }
  } else {
    if (bars || cut) {
      // The scene's own clears keep to the picture, and to what the UI
      // leaves of it.
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(corner.x, corner.y + covered.x, w, shownRows);
    }
    gl::Viewport(corner.x, corner.y, w, h);
    sceneStats_ = {};
    scene_.Submit(sceneStats_, textures_);
    if (bars || cut) gl::Disable(GL_SCISSOR_TEST);
    kept_ = offscreen;
    keptSize_ = sceneSize;
    keptCovered_ = covered;
    if (offscreen) target_.CopyFrom(window_, corner, full);
  }
  gl::Viewport(corner.x, corner.y, w, h);
  ui_.Submit(uiStats, textures_);
  stats = sceneStats_;
  stats.drawCalls += uiStats.drawCalls;
  stats.triangles += uiStats.triangles;
  stats.quads2D += uiStats.quads2D;
  stats.glyphs += uiStats.glyphs;
  lastStats_ = stats;
  shown_ = true;
  return shown;
}

}  // namespace engine::detail
