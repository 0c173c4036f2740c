#include "engine/platform/MainLoop.h"

namespace engine {

void MainLoop::Run(const Step& step) {
  while (step()) {
  }
}

}  // namespace engine
