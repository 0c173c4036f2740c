#pragma once
// The game's window and its OpenGL ES 3.0 context. The platform layer opens
// it (Platform::OpenWindow) and pumps its events; the renderer draws into it.
// With `offscreen` (or SDL_VIDEODRIVER=offscreen) there is no window system
// at all and the context renders through EGL: screenshots and tests on
// machines without a display.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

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
  // Widest shape the picture takes, width over height; 0 for any. A wider
  // window shows the picture centred between black bars (a landscape
  // window keeps the portrait game).
  float maxAspect = 0.0f;
};

// Where the picture goes in a window's drawable, in pixels from the top left.
struct GameArea {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const GameArea&, const GameArea&) = default;
  // The largest centred area of `drawable` no wider than `maxAspect` allows.
  static GameArea Fit(glm::ivec2 drawable, float maxAspect);
};

class Window {
 public:
  // The window with its context made current, or null with the reason in `error`.
  static std::shared_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // In pixels (what GL draws); Size() is in window units, which differ on
  // high-density screens.
  glm::ivec2 DrawableSize() const;
  glm::ivec2 Size() const;
  // The part of the drawable the game draws in and takes touches from.
  GameArea Area() const { return GameArea::Fit(DrawableSize(), options_.maxAspect); }
  void SetSize(int width, int height);

  void MakeCurrent();
  void Present();
  // Frames presented so far.
  std::uint64_t PresentCount() const { return presents_; }
  // The window system may have lost what the window showed (uncovered,
  // resized, shown again): the next frame is drawn whole, even if it shows
  // nothing new.
  void Damage() { damaged_ = true; }
  bool TakeDamage() {
    const bool was = damaged_;
    damaged_ = false;
    return was;
  }
  // 1 waits for the display's refresh, 0 does not; false where the driver refuses.
  bool SetSwapInterval(int interval);
  int SwapInterval() const;
  // The driver took the request to wait for the display (it may still not wait).
  bool VsyncRequested() const { return vsync_; }
  // The display's refresh rate in Hz, 0 when unknown.
  int RefreshRate() const;

  // Looks up GL entry points of the current context.
  using ProcAddress = void* (*)(const char* name);
  static ProcAddress GlProcAddress();

  // Distinguishes contexts for GPU handles cached on textures.
  std::uint64_t ContextId() const { return contextId_; }
  const WindowOptions& Options() const { return options_; }
  // SDL's window id, to match events to this window.
  std::uint32_t NativeId() const;

 private:
  Window() = default;
  struct Native;
  std::unique_ptr<Native> native_;
  WindowOptions options_;
  std::uint64_t contextId_ = 0;
  bool vsync_ = false;
  bool damaged_ = true;
  std::uint64_t presents_ = 0;
};

}  // namespace engine
