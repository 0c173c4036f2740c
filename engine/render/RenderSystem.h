#pragma once
// Drawing: the scene pass from Camera::Main(), then the 2D pass (the frame's
// Draw2D list), into the platform's window. Created only when the game shows
// pictures: without a RenderSystem nothing draws and every component still
// works (headless runs, tests).
//
//   auto& rs = engine.Subsystem<engine::RenderSystem>();
//   if (!rs.Open({.width = 540, .height = 960})) ... // message in rs.LastError()
//
// Open asks the current engine's engine::Platform for the window, so its
// events are pumped with every frame. With SDL_VIDEODRIVER=offscreen there
// is no window on screen but the picture is still drawn and can be read
// (tests, screenshots on machines without a display).
//
// The UI is always drawn at the window's resolution; the 3D scene under it
// at a share of it (RenderScale), fixed or picked each frame by a frame
// governor from how long frames take. A frame whose picture is the one the
// window already shows is not drawn (a paused game costs next to nothing),
// and a scene that stands still under a changing card is drawn once and
// kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Sprite.h"

namespace engine {

// The 3D scene's resolution as a share of the window's, on each side.
struct RenderScale {
  static constexpr float kLowest = 0.5f;
  bool automatic = false;  // the frame governor picks it, kLowest..1
  float fixed = 1.0f;      // otherwise this, kLowest..1
  static RenderScale Auto() { return {true, 1.0f}; }
  static RenderScale Fixed(float share) { return {false, share}; }
  friend bool operator==(const RenderScale&, const RenderScale&) = default;
};

// What a frame did to the window.
enum class FrameShown {
  Drawn,      // scene and UI drawn
  SceneKept,  // the scene as kept from an earlier frame, the UI drawn over it
  Unchanged,  // nothing drawn: the window shows this picture already
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;   // meshes drawn
  int merged = 0;      // of them, still ones drawn from their grid cell's merged batch
  int triangles = 0;
  int quads2D = 0;
  int glyphs = 0;
};

class RenderSystem : public EngineSubsystem {
 public:
  RenderSystem();
  ~RenderSystem() override;

  // Opens the window (through the platform) and sets up drawing; false (and
  // a log line) when it cannot.
  bool Open(const WindowOptions& options = {});
  // Draws into a window opened elsewhere.
  bool Open(std::shared_ptr<Window> window);
  void Close();
  bool IsOpen() const;
  const std::string& LastError() const { return error_; }
  const std::shared_ptr<Window>& GetWindow() const { return window_; }

  // The picture's size in pixels: the drawable, or the part of it between
  // the bars (WindowOptions::maxAspect). ReadPixels gives the whole window.
  int Width() const;
  int Height() const;
  void SetWindowSize(int width, int height);

  // Draws the current frame again and reads it (RGBA, rows top to bottom).
  std::shared_ptr<Texture> ReadPixels();
  // Writes the current frame as PNG through the safe write (PngFile.h);
  // false, with an error line naming the file, when it cannot be written
  // (an old file at the path is then kept).
  bool Screenshot(const std::string& path);

  // What the picture holds, as last drawn.
  const RenderStats& Stats() const { return stats_; }
  FrameShown LastFrame() const { return lastFrame_; }
  // The next frame is drawn whole, as in a new window: for a change the
  // picture's inputs do not show.
  void RedrawAll();

  // Out of range shares are brought into kLowest..1.
  void SetRenderScale(RenderScale scale);
  RenderScale GetRenderScale() const { return scale_; }
  // The share the scene is drawn at now.
  float SceneScale() const;
  // Seconds a smaller scene takes to stretch over the window, as last timed
  // under the automatic scale; negative until then.
  double StretchSeconds() const;
  // Blocks until the GPU has finished every command given so far (timing).
  void Finish();
  // Set to skip presenting (benchmarks that time only the drawing).
  bool present = true;

  void BeginFrame() override;
  void Render() override;

  // The open render system of the current engine, or null.
  static RenderSystem* Current();

 private:
  bool Fail(std::string why);
  FrameShown DrawFrame(bool force);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Window> window_;
  std::string error_;
  RenderStats stats_;
  FrameShown lastFrame_ = FrameShown::Drawn;
  RenderScale scale_;
};

}  // namespace engine
