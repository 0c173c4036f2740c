#include "engine/render/SceneHold.h"

namespace engine {

SceneHold::~SceneHold() { OnDisable(); }

void SceneHold::OnEnable() {
  if (counted_) return;
  counted_ = true;
  ++active_;
}

void SceneHold::OnDisable() {
  if (!counted_) return;
  counted_ = false;
  --active_;
}

RACER_REGISTER_COMPONENT(SceneHold);

}  // namespace engine
