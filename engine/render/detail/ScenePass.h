#pragma once
// The 3D pass: the scene from a camera. Meshes are gathered into one
// instanced draw per mesh kind, texture and blend mode (each draw call is
// expensive on a software renderer), then the sky, blob shadows, particles
// and translucent meshes. Private to engine/render.
//
// A frame is worked out first (Gather: everything GL will be handed, in
// memory) and drawn after (Submit), so the render system can see that the
// picture is the one it drew last time and keep that instead of drawing it
// again.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/GpuCommon.h"

namespace engine {
class Camera;
class RenderSettings;
}

namespace engine::detail {

// Everything one frame's scene hands GL. Two equal pictures draw the same
// pixels into a target of the same size.
struct ScenePicture {
  // Plain floats only, compared byte for byte.
  struct Uniforms {
    float hasCamera = 0;
    glm::mat4 viewProj{1.0f};
    glm::mat3 cameraRotation{1.0f};
    glm::vec3 eye{0.0f}, forward{0.0f}, right{0.0f}, up{0.0f};
    glm::vec3 lightDir{0.0f}, lightColor{0.0f}, ambientSky{0.0f}, ambientGround{0.0f};
    glm::vec2 fog{0.0f};
    glm::vec3 fogColor{0.0f};
    glm::vec4 clear{0.0f};
    float skyGradient = 0;
    glm::vec2 tanHalfFov{0.0f};
    glm::vec3 skyTop{0.0f}, skyHorizon{0.0f}, skyGround{0.0f};
    float skyBottom = -1;  // clip-space row the sky is drawn down to
  } u;
  struct Bucket {
    PrimitiveMesh mesh;
    const Texture* texture;
    std::uint64_t textureVersion;
    bool translucent;
    bool twoTone;
    std::vector<float> data;
  };
  std::vector<Bucket> buckets;  // empty ones are kept for their storage
  std::vector<float> shadows;
  std::vector<float> particles;  // every system with the default look
  struct Textured {
    const Texture* texture;
    std::uint64_t textureVersion;
    std::vector<float> data;
  };
  std::vector<Textured> texturedParticles;
  std::size_t texturedCount = 0;  // in use of texturedParticles
  int merged = 0;  // instances taken from cells' batches (a statistic)

  bool SameAs(const ScenePicture& other) const;
};

class ScenePass {
 public:
  bool Init(std::string& error);
  void Destroy();
  // Works out the frame's picture from `camera` (null: the sky's horizon
  // colour alone) for a picture of width x height; true when it is the
  // same as the one gathered before it.
  bool Gather(const Camera* camera, int width, int height);
  // Draws the picture last gathered into the bound framebuffer's viewport.
  void Submit(RenderStats& stats, TextureCache& textures);
  // The next Gather does not count as the same as the one before it.
  void Forget() { forgotten = true; }

 private:
  static constexpr int kMeshKinds = 6;
  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, lightDir, lightColor, ambientSky, ambientGround, eye, viewForward, fogColor, fog, tex;
  };
  // Plain colours, two colours split at a height, a sprite (Shaders.h).
  enum MeshShading { kPlain, kTwoTone, kTextured, kMeshShadings };
  std::array<MeshProgram, kMeshShadings> meshPrograms;
  struct SkyProgram {
    GLuint id = 0;
    GLint cameraRotation, tanHalfFov, top, horizon, ground, bottom;
  } sky;
  struct BillboardProgram {
    GLuint id = 0;
    GLint viewProj, right, up, tex, softness, eye, fogColor, fog;
  };
  std::array<BillboardProgram, 2> billboardPrograms;  // soft disc, textured

  struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    int triangles = 0;
  };
  std::array<MeshGpu, kMeshKinds> meshes;
  GLuint emptyVao = 0;
  GLuint billboardVao = 0, billboardCorners = 0, billboardInstances = 0;

  // This frame's picture and the one before, swapped each frame so their
  // storage is reused.
  std::array<ScenePicture, 2> pictures;
  int current = 0;
  bool forgotten = true;
  ScenePicture& picture() { return pictures[static_cast<std::size_t>(current)]; }
  ScenePicture& previous() { return pictures[static_cast<std::size_t>(1 - current)]; }
  void Gather(const Camera& camera, int width, int height, const RenderSettings& look);
  std::vector<MeshRenderer*> stale;  // settled pieces found changed
  // A grid cell's still, opaque pieces merged per bucket: their instance
  // data as GL takes it and what the view test needs, made when the cell's
  // members change, so a frame reads them without visiting the pieces.
  // Pieces that must be looked at every frame (translucent ones, whose order
  // depends on the eye; ones with materials of their own, which scripts
  // recolour; hidden ones) stay loose and are walked one by one.
  struct CellBatch {
    std::uint64_t version = ~std::uint64_t{0};
    struct Entry {
      glm::vec3 center;
      float radius;
      int layer;
      const MeshRenderer* piece;
      const Material* material;
      std::uint64_t materialVersion;
    };
    struct Part {
      PrimitiveMesh mesh;
      const Texture* texture;
      bool twoTone;
      std::vector<Entry> entries;
      std::vector<float> data;  // an instance per entry
    };
    std::vector<Part> parts;
    struct Caster {
      glm::vec3 center, extents;
      float groundY, size;
      int layer;
    };
    std::vector<Caster> casters;
    std::vector<MeshRenderer*> loose;
  };
  std::unordered_map<std::uint64_t, CellBatch> cellBatches;
  void Build(CellBatch& batch, const std::vector<MeshRenderer*>& members);
  static bool StillTrue(const CellBatch& batch);
  // Scratch of the distance sort.
  std::vector<std::pair<float, std::size_t>> order;
  std::vector<float> sorted;
};

}  // namespace engine::detail
