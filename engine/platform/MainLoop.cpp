#include "engine/platform/MainLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <exception>

#include "engine/core/Log.h"
#endif

namespace engine {

#ifndef __EMSCRIPTEN__

void MainLoop::Run(const Step& step) {
  while (step()) {
  }
}

#else

namespace {

// The step outlives Run: the browser calls it from its animation-frame
// callback long after Run has given the page back.
MainLoop::Step& Current() {
  static MainLoop::Step step;
  return step;
}

void Iterate() {
  int exitCode = 0;
  try {
    if (Current()()) return;
  } catch (const std::exception& e) {
    // What the desktop's main would have printed before exiting; the page
    // shows the exit.
    Log::Error(e.what());
    exitCode = 1;
  }
  emscripten_cancel_main_loop();
  Current() = nullptr;
  emscripten_force_exit(exitCode);
}

}  // namespace

void MainLoop::Run(const Step& step) {
  Current() = step;
  // Frame rate 0: the browser's animation frames. The last argument leaves
  // the rest of the caller's code unrun, as an endless loop would, and
  // gives the page back to the browser between frames.
  emscripten_set_main_loop(Iterate, 0, 1);
}

#endif

}  // namespace engine
