#include "engine/render/SceneIndex.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

SceneIndex& SceneIndex::Get() {
  // Never destroyed: renderers leave it from their destructors, to the very end.
  static auto* index = new SceneIndex();
  return *index;
}

glm::ivec2 SceneIndex::CellOf(glm::vec3 p) {
  auto at = [](float v) {
    return static_cast<int>(std::clamp(std::floor(v / kCell), -1.0e9f, 1.0e9f));
  };
  return {at(p.x), at(p.z)};
}

int SceneIndex::CellsInUse() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const auto& c) { return !c.second.members.empty(); }));
}

void SceneIndex::Add(MeshRenderer& r) {
  if (r.indexSlot_ >= 0) return;
  feed_.Watch(r.transform());
  r.settled_ = false;
  r.stillWalks_ = 0;
  r.indexSlot_ = static_cast<int>(moving_.size());
  moving_.push_back(&r);
}

void SceneIndex::Remove(MeshRenderer& r) {
  if (r.indexSlot_ < 0) return;
  TakeOut(r);
  feed_.Unwatch(r.transform());
}

void SceneIndex::TakeOut(MeshRenderer& r) {
  std::vector<MeshRenderer*>* from = &moving_;
  if (r.settled_) {
    Cell& cell = cells_[r.indexCell_];
    ++cell.version;
    from = &cell.members;
  }
  std::vector<MeshRenderer*>& list = *from;
  const auto slot = static_cast<std::size_t>(r.indexSlot_);
  list[slot] = list.back();
  list[slot]->indexSlot_ = r.indexSlot_;
  list.pop_back();
  r.indexSlot_ = -1;
  r.settled_ = false;
}

void SceneIndex::Moved(MeshRenderer& r) {
  r.stillWalks_ = 0;
  if (!r.settled_ || r.indexSlot_ < 0) return;
  TakeOut(r);
  r.indexSlot_ = static_cast<int>(moving_.size());
  moving_.push_back(&r);
}

bool SceneIndex::Settle(MeshRenderer& r) {
  const RenderBounds b = r.WorldBounds();  // fresh: trusted from here on
  if (!(std::max(b.extents.x, b.extents.z) <= kCell) || !std::isfinite(b.center.x + b.center.y + b.center.z)) return false;
  glm::vec3 lo = b.center - b.extents, hi = b.center + b.extents;
  if (r.blobShadow) {
    // The shadow lies on its ground, a little wider than the footprint and
    // nudged away from a sun no lower than the pass lets it be.
    const float height = std::max(0.0f, lo.y - r.shadowGroundY);
    const float reach = (std::max(b.extents.x, b.extents.z) * 2.0f + 0.5f) * 1.25f * r.shadowSize * (1.0f + height * 0.15f) +
                        (b.extents.y + height) * 0.35f / 0.3f;
    lo = glm::min(lo, glm::vec3(b.center.x - reach, r.shadowGroundY, b.center.z - reach));
    hi = glm::max(hi, glm::vec3(b.center.x + reach, r.shadowGroundY + 0.1f, b.center.z + reach));
  }
  const std::uint64_t key = Key(CellOf(b.center));
  Cell& cell = cells_[key];
  cell.lo = glm::min(cell.lo, lo);
  cell.hi = glm::max(cell.hi, hi);
  TakeOut(r);
  r.settled_ = true;
  r.indexCell_ = key;
  r.indexSlot_ = static_cast<int>(cell.members.size());
  cell.members.push_back(&r);
  ++cell.version;
  r.settledMesh_ = r.mesh;
  return true;
}

void SceneIndex::Update() {
  feed_.Drain([&](Transform& t) {
    scratch_.clear();
    t.gameObject().GetComponents<MeshRenderer>(scratch_);
    for (MeshRenderer* r : scratch_)
      if (r->indexSlot_ >= 0) Moved(*r);
  });
  for (std::size_t i = 0; i < moving_.size();) {
    MeshRenderer& r = *moving_[i];
    if (++r.stillWalks_ >= kSettleFrames) {
      if (Settle(r)) continue;  // its slot now holds another
      r.stillWalks_ = 0;        // too wide for a cell: asked again in a while
    }
    ++i;
  }
}

}  // namespace engine
