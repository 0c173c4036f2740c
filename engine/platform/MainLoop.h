#pragma once
// The game's main loop, one iteration at a time. The game hands Run a step
// (one frame: input, the engine's frame, its own checks) that returns false
// when the game is over. On the desktop Run calls it until then. In a
// browser Run keeps a copy of the step, has the page's animation-frame
// callback call it, and never returns: the code after it does not run, and
// the stack frames of Run's callers are reused, so the step must capture
// only what lives on the heap. A failure thrown by the step there is logged
// and ends the game with exit code 1, as main would on the desktop.
//
//   auto game = std::make_shared<Game>(...);
//   engine::MainLoop::Run([game] { return game->Step(); });
#include <functional>

namespace engine {

class FramePacer;
class Platform;

class MainLoop {
 public:
  using Step = std::function<bool()>;

  // Calls `step` until it returns false; with a pacer, waits between steps
  // as it says (the browser paces its own animation frames and ignores it).
  // With a platform, a step that presented nothing new waits for input or
  // the next frame, whichever comes first.
  static void Run(const Step& step, FramePacer* pacer = nullptr, Platform* platform = nullptr);
};

}  // namespace engine
