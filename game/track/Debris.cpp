#include "game/track/Debris.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

RACER_REGISTER_COMPONENT(Debris);

void Debris::OnStart() { engine::Destroy(this, watch); }

void Debris::OnDestroy() {
  for (engine::Ref<engine::Renderer>& piece : pieces)
    if (engine::Renderer* r = piece.Get()) r->visible = true;
}
