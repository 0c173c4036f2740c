#include "engine/platform/MainLoop.h"

#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"

#ifndef __EMSCRIPTEN__
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <exception>

#include "engine/core/Log.h"
#endif

namespace engine {

#ifndef __EMSCRIPTEN__

void MainLoop::Run(const Step& step, FramePacer* pacer, Platform* platform) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  long long frames = 0;
  for (;;) {
    const Clock::time_point start = Clock::now();
    if (!step()) break;
    ++frames;
    if (!pacer) continue;
    const double busy = std::chrono::duration<double>(Clock::now() - start).count();
    const bool presented = !platform || platform->PresentedSinceAsked();
    const double wait = pacer->WaitAfter(busy, presented);
    if (wait <= 0) continue;
    const Clock::time_point until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(busy + wait));
    if (presented) std::this_thread::sleep_until(until);
    else platform->WaitForInput(std::chrono::duration<double>(until - Clock::now()).count());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  if (pacer && seconds > 0)
    Log::Infof("main loop: {} frames in {:.1f} s, {:.1f} a second ({})", frames, seconds, static_cast<double>(frames) / seconds,
               pacer->VsyncHolds()         ? std::string("held by vsync")
               : pacer->Pacing().fps > 0   ? fmt::format("capped at {}", pacer->Pacing().fps)
                                           : std::string("no cap"));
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

void MainLoop::Run(const Step& step, FramePacer*, Platform*) {
  Current() = step;
  // Frame rate 0: the browser's animation frames. The last argument leaves
  // the rest of the caller's code unrun, as an endless loop would, and
  // gives the page back to the browser between frames.
  emscripten_set_main_loop(Iterate, 0, 1);
}

#endif

}  // namespace engine
