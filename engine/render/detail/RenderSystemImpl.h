#pragma once
// The render system's own state, shared by its source files. Private to
// engine/render.
#include "engine/render/FrameGovernor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/Compositor.h"

namespace engine {

struct RenderSystem::Impl {
  detail::Compositor compositor;
  FrameGovernor governor;
  bool ready = false;  // GL objects exist in the window's context
  // The last drawn frame's start and end (seconds), and whether they are
  // one frame's to hand the governor.
  double frameStart = 0, frameEnd = 0;
  bool timed = false;
};

}  // namespace engine
