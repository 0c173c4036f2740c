#pragma once
// Boots the game from content and runs it: in a window, or headless with
// the autopilot.
#include "app/Options.h"

namespace app {

int Run(const Options& options);

}  // namespace app
