#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

struct Window::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool video = false;
};

namespace {
std::uint64_t g_nextContext = 1;

// A software GL driver takes scratch memory for each draw's vertices and
// frees it after (megabytes for an instanced draw of a few hundred trees).
// By default glibc gives blocks that large back to the system on free, and
// the next draw faults every page in again: about a millisecond of each
// frame on the game's thread. Kept in the heap, they are reused as they are.
void KeepLargeBlocksInHeap() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
  }();
  (void)once;
#endif
}
}  // namespace

std::shared_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  std::shared_ptr<Window> w(new Window());
  w->native_ = std::make_unique<Native>();
  w->options_ = options;
  Native& n = *w->native_;
  // Touches arrive as touches; no extra synthetic mouse events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The choice is this window's; the next one chooses again.
  if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) {
    error = std::string("cannot start video: ") + SDL_GetError();
    return nullptr;
  }
  n.video = true;
  KeepLargeBlocksInHeap();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.msaa > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.msaa > 1 ? options.msaa : 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
  // A phone's screen has two or three pixels to each of the page's: draw
  // with them (the page caps it at two), or the picture is blurred.
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  n.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, options.width), std::max(1, options.height), flags);
  if (!n.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  n.context = SDL_GL_CreateContext(n.window);
  if (!n.context) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(n.window, n.context);
  w->contextId_ = g_nextContext++;
  w->SetSwapInterval(options.vsync ? 1 : 0);  // not every driver can; harmless then
  return w;
}

// Releases in the reverse order of Open: the context needs its window, and the window needs video.
Window::~Window() {
  if (!native_) return;
  if (native_->context) SDL_GL_DeleteContext(native_->context);
  if (native_->window) SDL_DestroyWindow(native_->window);
  if (native_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(native_->window, &w, &h);
  return {w, h};
}

glm::ivec2 Window::Size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(native_->window, &w, &h);
  return {w, h};
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(native_->window, std::max(1, width), std::max(1, height)); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(native_->window, native_->context); }

void Window::Present() {
  SDL_GL_SwapWindow(native_->window);
  ++presents_;
}

bool Window::SetSwapInterval(int interval) {
  const bool ok = SDL_GL_SetSwapInterval(interval) == 0;
  // True only if the driver accepted a nonzero interval; acceptance does not prove that presenting
  // really waits.
  vsync_ = ok && interval != 0;
  return ok;
}

// Keeps the full height and trims a drawable that is too wide: 1920x1080 at 0.5625 gives 607.5,
// rounded to 608, with x = (1920 - 608) / 2 = 656. A narrower drawable, or a maxAspect of 0 or
// less, is used whole.
GameArea GameArea::Fit(glm::ivec2 drawable, float maxAspect) {
  GameArea a{0, 0, std::max(drawable.x, 0), std::max(drawable.y, 0)};
  if (maxAspect > 0 && a.height > 0 && static_cast<float>(a.width) > static_cast<float>(a.height) * maxAspect) {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(a.height) * maxAspect)));
    a.x = (a.width - w) / 2;
    a.width = w;
  }
  return a;
}

int Window::SwapInterval() const { return SDL_GL_GetSwapInterval(); }

// Returns 0 when the rate is unknown, which FramePacer takes as 60.
int Window::RefreshRate() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(native_->window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

Window::ProcAddress Window::GlProcAddress() { return &SDL_GL_GetProcAddress; }

std::uint32_t Window::NativeId() const { return SDL_GetWindowID(native_->window); }

}  // namespace engine
