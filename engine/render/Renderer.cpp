#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/SceneIndex.h"

namespace engine {

Material& Renderer::GetMaterial(int slot) {
  if (slot < 0 || slot >= MaterialCount())
    throw ArgumentOutOfRangeError("material slot " + std::to_string(slot) + " does not exist on renderer of '" +
                                      gameObject().Name() + "' (" + std::to_string(MaterialCount()) + " slots)",
                                  "slot");
  // An empty vector means nothing has been instanced yet. Null shared slots get a default
  // material, so the first copy leaves no null entries.
  if (instances_.empty()) {
    // Copy every slot at once: a script that recolours one slot expects the
    // renderer as a whole to be its own from then on.
    instances_.resize(sharedMaterials.size());
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) {
      instances_[i] = sharedMaterials[i] ? std::make_shared<Material>(*sharedMaterials[i]) : std::make_shared<Material>();
      instances_[i]->name += " (instance)";
    }
  }
  return *instances_[static_cast<std::size_t>(slot)];
}

std::vector<Material*> Renderer::Materials() {
  std::vector<Material*> out;
  for (int i = 0; i < MaterialCount(); ++i) out.push_back(&GetMaterial(i));
  return out;
}

// Never creates instances, so drawing does not detach a renderer from its shared materials.
const Material* Renderer::MaterialAt(int slot) const {
  if (slot < 0 || slot >= MaterialCount()) return nullptr;
  auto i = static_cast<std::size_t>(slot);
  // The size test matters because sharedMaterials is public and may have grown since the copies
  // were made.
  if (i < instances_.size() && instances_[i]) return instances_[i].get();
  return sharedMaterials[i].get();
}

void Renderer::SetSharedMaterial(int slot, std::shared_ptr<const Material> material) {
  if (slot < 0) throw ArgumentOutOfRangeError("material slot must not be negative", "slot");
  auto i = static_cast<std::size_t>(slot);
  // Growing fills the gap with null materials: slot 3 on an empty renderer makes four slots, the
  // first three null.
  if (i >= sharedMaterials.size()) sharedMaterials.resize(i + 1);
  sharedMaterials[i] = std::move(material);
  if (!instances_.empty()) {
    instances_.resize(sharedMaterials.size());
    instances_[i] = nullptr;
  }
}

void Renderer::Describe(TypeBuilder<Renderer>& t) {
  t.Field("sharedMaterials", &Renderer::sharedMaterials).Field("visible", &Renderer::visible);
}

namespace {
std::vector<MeshRenderer*>& List() {
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

void MeshRenderer::OnEnable() {
  if (listIndex_ >= 0) return;
  listIndex_ = static_cast<int>(List().size());
  List().push_back(this);
  SceneIndex::Get().Add(*this);
}

void MeshRenderer::OnDisable() {
  if (listIndex_ < 0) return;
  SceneIndex::Get().Remove(*this);
  auto& l = List();
  l[static_cast<std::size_t>(listIndex_)] = l.back();
  l[static_cast<std::size_t>(listIndex_)]->listIndex_ = listIndex_;
  l.pop_back();
  listIndex_ = -1;
}

// Drops the list entry if the object is still enabled; after an earlier OnDisable the index is -1
// and this does nothing.
MeshRenderer::~MeshRenderer() { OnDisable(); }

const std::vector<MeshRenderer*>& MeshRenderer::All() { return List(); }

void MeshRenderer::Refresh() const {
  const std::uint64_t stamp = transform().ChainStamp();
  if (stamp == stamp_ && mesh == cachedMesh_) return;
  stamp_ = stamp;
  cachedMesh_ = mesh;
  const glm::mat4& m = world_ = transform().localToWorld();
  // Half sizes before scaling: a plane has no thickness and a capsule is two units tall.
  glm::vec3 half(0.5f);
  if (mesh == PrimitiveMesh::Plane) half.y = 0.0f;
  if (mesh == PrimitiveMesh::Capsule) half.y = 1.0f;
  bounds_.center = glm::vec3(m[3]);
  // Absolute values give the tightest axis-aligned box around the turned one. A box scaled to 2
  // along x and turned 90 degrees about y gets extents 0.5, 0.5, 1.
  for (int axis = 0; axis < 3; ++axis)
    bounds_.extents[axis] = std::abs(m[0][axis]) * half.x + std::abs(m[1][axis]) * half.y + std::abs(m[2][axis]) * half.z;
}

RenderBounds MeshRenderer::WorldBounds() const {
  Refresh();
  return bounds_;
}

const glm::mat4& MeshRenderer::WorldMatrix() const {
  Refresh();
  return world_;
}

const MeshRenderer::ColorCache& MeshRenderer::Colors(const Material& m) const {
  // The address alone is not enough, since a material can be edited in place; its version catches
  // that.
  if (colors_.material == &m && colors_.version == m.Version()) return colors_;
  colors_.material = &m;
  colors_.version = m.Version();
  colors_.twoTone = m.HasProperty("_Color2");
  if (!m.HasProperty("_Color1") && !colors_.twoTone) {
    colors_.color1 = colors_.color2 = m.color();
  } else {
    colors_.color1 = m.GetColor("_Color1");
    colors_.color2 = m.GetColor("_Color2");
  }
  return colors_;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Base("Renderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("blobShadow", &MeshRenderer::blobShadow)
      .Field("shadowGroundY", &MeshRenderer::shadowGroundY)
      .Field("shadowSize", &MeshRenderer::shadowSize);
}

RACER_REGISTER_COMPONENT(Renderer);
RACER_REGISTER_COMPONENT(MeshRenderer);

}  // namespace engine
