#pragma once
// Things that draw. A renderer holds shared materials (usually assets, the
// same object for every renderer that names the same file) and, once a
// script asks for GetMaterial, its own copies of them, so a vehicle can be
// recoloured without recolouring every other vehicle using that material.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

// Axis-aligned box in world units.
struct RenderBounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half size
};

class Renderer : public Component {
 public:
  // Content: list of material asset paths, one per slot.
  std::vector<std::shared_ptr<const Material>> sharedMaterials;

  // The renderer's own instance of the material at `slot`. The first call
  // copies every shared slot into instances owned by this renderer; later
  // changes to them affect this renderer only. Throws ArgumentOutOfRangeError
  // for a slot that does not exist.
  Material& GetMaterial(int slot = 0);
  // What is drawn at `slot`: the instance if there is one, else the shared
  // material, else null.
  const Material* MaterialAt(int slot) const;
  // Every slot's own instance (instancing them as GetMaterial does).
  std::vector<Material*> Materials();
  int MaterialCount() const { return static_cast<int>(sharedMaterials.size()); }
  bool HasInstancedMaterials() const { return !instances_.empty(); }
  // Replaces the shared material at a slot and drops any instance of it.
  void SetSharedMaterial(int slot, std::shared_ptr<const Material> material);

  // Drawn only while the component is enabled, its object active and this set.
  bool visible = true;
  bool IsVisible() const { return visible && IsActiveAndEnabled(); }

  virtual RenderBounds WorldBounds() const = 0;

  static void Describe(TypeBuilder<Renderer>& t);

 private:
  std::vector<std::shared_ptr<Material>> instances_;
};

enum class PrimitiveMesh { Box, Sphere, Cylinder, Capsule, Wedge, Plane };

template <>
struct EnumNames<PrimitiveMesh> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, PrimitiveMesh> values[] = {
      {"box", PrimitiveMesh::Box},         {"sphere", PrimitiveMesh::Sphere},
      {"cylinder", PrimitiveMesh::Cylinder}, {"capsule", PrimitiveMesh::Capsule},
      {"wedge", PrimitiveMesh::Wedge},     {"plane", PrimitiveMesh::Plane}};
};

// A unit primitive centred on the object (1 x 1 x 1 box, sphere of diameter
// 1, cylinder of diameter 1 and height 1 along y, a capsule of
// diameter 1 and height 2 along y, a ramp in the unit box rising toward +z from its
// bottom edge at -z to its top edge at +z, a 1 x 1 plane facing +y), sized by
// the object's transform scale. Drawn in instanced batches with every other
// renderer of the same mesh and texture. A primitive is one surface, so it
// draws with the material at slot 0; further slots are kept for scripts.
class MeshRenderer : public Renderer {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  // A soft dark disc on the ground below the object (ground height found by
  // the render system from `shadowGroundY`).
  bool blobShadow = false;
  float shadowGroundY = 0.0f;  // world height of the ground under the shadow
  float shadowSize = 1.0f;     // multiplies the footprint of the bounds

  ~MeshRenderer() override;
  RenderBounds WorldBounds() const override;
  // The object's local-to-world matrix. Both are worked out again only after
  // the transform or one of its parents changed, so the pieces of a level
  // that never move cost the draw loop next to nothing.
  const glm::mat4& WorldMatrix() const;
  // The same as last worked out, not checked against the transform: for the
  // scene index, which knows the piece has not moved since.
  const glm::mat4& KeptWorldMatrix() const { return world_; }
  const RenderBounds& KeptWorldBounds() const { return bounds_; }
  // The mesh it had when the scene index last settled it.
  PrimitiveMesh SettledMesh() const { return settledMesh_; }

  // What the scene pass last read from a material: its colours, kept while
  // the material is the same object at the same version.
  struct ColorCache {
    const Material* material = nullptr;
    std::uint64_t version = 0;
    Color color1, color2;
    bool twoTone = false;  // has _Color2: the lower band takes it
  };
  const ColorCache& Colors(const Material& material) const;

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled mesh renderer in an active object, in no fixed order.
  static const std::vector<MeshRenderer*>& All();

  static void Describe(TypeBuilder<MeshRenderer>& t);

 private:
  friend class SceneIndex;
  void Refresh() const;
  int listIndex_ = -1;
  // The scene index's: in its grid (which cell) or among the moving, the
  // slot there, walks without a move, the mesh it was settled with.
  bool settled_ = false;
  std::uint64_t indexCell_ = 0;
  int indexSlot_ = -1;
  int stillWalks_ = 0;
  PrimitiveMesh settledMesh_ = PrimitiveMesh::Box;
  mutable std::uint64_t stamp_ = 0;  // the transform's chain stamp the cache was made at
  mutable PrimitiveMesh cachedMesh_ = PrimitiveMesh::Box;
  mutable glm::mat4 world_{1.0f};
  mutable RenderBounds bounds_;
  mutable ColorCache colors_;
};

}  // namespace engine
