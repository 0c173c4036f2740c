#pragma once
// Puts a frame together: the 3D scene (straight into the window, or into an
// offscreen target drawn smaller or kept), then the UI over it at the
// window's full resolution. A frame whose scene and UI are both what the
// window already shows is not drawn at all; a scene that stands still
// behind a changing card is drawn once, kept, and copied under each new UI.
// Private to engine/render.
#include <glm/glm.hpp>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/GpuCommon.h"
#include "engine/render/detail/ScenePass.h"
#include "engine/render/detail/SceneTarget.h"
#include "engine/render/detail/UiPass.h"

namespace engine {
class Camera;
}

namespace engine::detail {

class Compositor {
 public:
  bool Init(std::uint64_t contextId, bool multisampled, std::string& error);
  void Destroy();

  // Draws the frame into the window's framebuffer (`area` of a drawable of
  // `drawable` pixels) with the scene at `scale` of the area on each side.
  // Unless `force`, nothing is drawn when the window shows this very
  // picture already (Unchanged). With `holdScene` the scene last drawn
  // stands for this one's, as long as its size serves.
  FrameShown Compose(const Camera* camera, GameArea area, glm::ivec2 drawable, float scale, bool holdScene, bool force,
                     RenderStats& stats);
  // What the window shows is no longer the last frame drawn (a new
  // window, an exposed one, a frame drawn but not presented).
  void WindowLost() { shown_ = false; }
  // The next frame is drawn whole, whatever it shows.
  void Forget();
  // The scene's size in pixels when last drawn.
  glm::ivec2 SceneSize() const { return sceneSize_; }
  // Times the stretch of a smaller scene over the window now and then
  // while on: seconds, negative until first timed.
  void TimeStretch(bool on) { timeStretch_ = on; }
  double StretchSeconds() const { return stretch_; }

 private:
  TextureCache textures_;
  ScenePass scene_;
  UiPass ui_;
  SceneTarget target_;
  GLuint window_ = 0;        // the window's own framebuffer
  bool canOffscreen_ = false;
  bool kept_ = false;        // the target holds the scene last gathered
  glm::ivec2 keptSize_{0};
  glm::ivec2 keptCovered_{0};  // rows the kept scene left out under the UI
  glm::ivec2 covered_{0};      // this frame's
  bool shown_ = false;       // the window shows the last frame composed
  GameArea area_;
  glm::ivec2 drawable_{0}, sceneSize_{0};
  RenderStats sceneStats_, lastStats_;
  bool timeStretch_ = false;
  double stretch_ = -1;
  int untilTimed_ = 0;       // stretched frames before the next one timed
  int timedCount_ = 0;
  double firstLeast_ = 0;
};

}  // namespace engine::detail
