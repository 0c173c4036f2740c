#pragma once
// The window, the GL context and drawing. Created only when the game shows
// pictures: without a RenderSystem nothing draws and every component still
// works (headless runs, tests).
//
//   auto& rs = engine.Subsystem<engine::RenderSystem>();
//   if (!rs.Open({.width = 540, .height = 960})) ... // message in rs.LastError()
//
// With SDL_VIDEODRIVER=offscreen it opens no window but still renders and
// reads pixels (tests, screenshots on machines without a display).
// Each frame: BeginFrame pumps window events into engine::Input; Render
// draws the scene from Camera::Main(), then the Draw2D list, then presents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"

namespace engine {

struct WindowOptions {
  int width = 540;   // pixels; portrait by default
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // no visible window (the picture is still drawn)
  // No window system at all (EGL offscreen), whatever SDL_VIDEODRIVER says:
  // screenshots and tests on machines without a display.
  bool offscreen = false;
  // Samples per pixel for smoother edges; 0 or 1 for none. Software GL pays
  // for every sample, so the default is off.
  int msaa = 0;
  std::string title = "racer";
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;   // meshes drawn
  int triangles = 0;
  int quads2D = 0;
  int glyphs = 0;
};

class RenderSystem : public EngineSubsystem {
 public:
  RenderSystem();
  ~RenderSystem() override;

  // Opens the window and GL context; false (and a log line) when it cannot.
  bool Open(const WindowOptions& options = {});
  void Close();
  bool IsOpen() const;
  const std::string& LastError() const { return error_; }

  // Drawable size in pixels.
  int Width() const;
  int Height() const;
  void SetWindowSize(int width, int height);

  // The window's close button or the platform's quit event.
  bool QuitRequested() const { return quitRequested_; }
  void ClearQuitRequest() { quitRequested_ = false; }

  // Draws the current frame again and reads it (RGBA, rows top to bottom).
  std::shared_ptr<Texture> ReadPixels();
  // Writes the current frame as PNG; false (and a log line) on failure.
  bool Screenshot(const std::string& path);

  const RenderStats& Stats() const { return stats_; }
  // Blocks until the GPU has finished every command given so far (timing).
  void Finish();
  // Set to skip presenting (benchmarks that time only the drawing).
  bool present = true;

  void BeginFrame() override;
  void Render() override;

  // The open render system of the current engine, or null.
  static RenderSystem* Current();

 private:
  void PumpEvents();
  void DrawFrame();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  bool quitRequested_ = false;
  bool sdlVideo_ = false;
  RenderStats stats_;
};

}  // namespace engine
