#pragma once
// The 3D pass: the scene from a camera. Meshes are gathered into one
// instanced draw per mesh kind, texture and blend mode (each draw call is
// expensive on a software renderer), then the sky, blob shadows, particles
// and translucent meshes. Private to engine/render.
#include <array>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/GpuCommon.h"

namespace engine {
class Camera;
}

namespace engine::detail {

class ScenePass {
 public:
  bool Init(std::string& error);
  void Destroy();
  void Draw(const Camera& camera, int width, int height, RenderStats& stats, TextureCache& textures);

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
    GLint cameraRotation, tanHalfFov, top, horizon, ground;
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

  // Per-frame scratch, kept to avoid reallocating.
  struct Bucket {
    PrimitiveMesh mesh;
    const Texture* texture;
    bool translucent;
    bool twoTone;
    std::vector<float> data;
  };
  std::vector<Bucket> buckets;
  std::vector<float> shadows;
  std::vector<float> particles;
};

}  // namespace engine::detail
