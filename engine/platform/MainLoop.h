#pragma once
// The game's main loop, one iteration at a time. The game hands Run a step
// (one frame: input, the engine's frame, its own checks) that returns false
// when the game is over. On the desktop Run calls it until then; in a browser
// the page's animation-frame callback must call it instead, so the browser
// build replaces Run, and a step may keep nothing on Run's stack.
//
//   engine::MainLoop::Run([&] { return game.Step(); });
#include <functional>

namespace engine {

class MainLoop {
 public:
  using Step = std::function<bool()>;

  // Calls `step` until it returns false.
  static void Run(const Step& step);
};

}  // namespace engine
