#include "game/track/Debris.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

RACER_REGISTER_COMPONENT(Debris);

namespace {
std::vector<engine::ObjectId>& Records() {
  static std::vector<engine::ObjectId> records;
  return records;
}
}  // namespace

void Debris::OnStart() { engine::Destroy(this, watch); }

void Debris::OnEnable() { Records().push_back(Id()); }

void Debris::OnDisable() { std::erase(Records(), Id()); }

const std::vector<engine::ObjectId>& Debris::Enabled() { return Records(); }

void Debris::OnDestroy() {
  for (engine::Ref<engine::Renderer>& piece : pieces)
    if (engine::Renderer* r = piece.Get()) r->visible = true;
}
