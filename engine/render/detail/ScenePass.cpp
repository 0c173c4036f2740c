#include "engine/render/detail/ScenePass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneIndex.h"
#include "engine/render/detail/Meshes.h"
#include "engine/render/detail/Shaders.h"

namespace engine::detail {

namespace {

constexpr int kInstanceFloats = 16 + 4 + 4 + 4 + 4;
constexpr int kBillboardFloats = 4 + 4 + 2;
// Corners in the billboards' shape buffer: a square's two triangles, then
// an octagon's six.
constexpr int kSquareCorners = 6;
constexpr int kOctagonCorners = 18;
// A particle's largest size on screen, as a share of the view's height,
// and the depths (scene units from the lens) where one starts to fade and
// where it is gone.
constexpr float kParticleTallest = 0.25f;
constexpr float kParticleNearFaded = 3.0f;
constexpr float kParticleNearGone = 1.2f;

glm::vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }
glm::vec3 Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }

struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool Visible(glm::vec3 c, float r) const {
    for (auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
  // An axis-aligned box, centre and half size.
  bool Visible(glm::vec3 c, glm::vec3 half, int) const {
    for (auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -glm::dot(glm::abs(glm::vec3(p)), half)) return false;
    return true;
  }
};

// Orders a bucket's instances by distance of their origin from the eye: near
// first for opaque ones, far first for blended ones.
void SortByDistance(std::vector<float>& data, glm::vec3 eye, bool farFirst, std::vector<std::pair<float, std::size_t>>& order,
                    std::vector<float>& sorted) {
  const std::size_t n = data.size() / kInstanceFloats;
  if (n < 2) return;
  order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = &data[i * kInstanceFloats + 12];
    glm::vec3 d = glm::vec3(m[0], m[1], m[2]) - eye;
    order[i] = {farFirst ? -glm::dot(d, d) : glm::dot(d, d), i};
  }
  std::sort(order.begin(), order.end());
  sorted.resize(data.size());
  for (std::size_t i = 0; i < n; ++i)
    std::copy_n(&data[order[i].second * kInstanceFloats], kInstanceFloats, &sorted[i * kInstanceFloats]);
  data.swap(sorted);
}

// How a piece is drawn, from its material: which bucket and its colours.
struct Instance {
  const Material* material;
  const MeshRenderer::ColorCache* colors;
  const Texture* texture;
  bool translucent, twoTone;
};

Instance InstanceOf(const MeshRenderer& r) {
  static const Material fallback;
  const Material* mat = r.MaterialAt(0);
  if (!mat) mat = &fallback;
  const MeshRenderer::ColorCache& colors = r.Colors(*mat);
  const Texture* tex = mat->sprite && mat->sprite->texture ? mat->sprite->texture.get() : nullptr;
  const bool translucent = colors.color1.a < 0.999f || colors.color2.a < 0.999f;
  // The textured program handles two tones itself.
  return {mat, &colors, tex, translucent, colors.twoTone && !tex};
}

// An instance as the mesh programs read it (kInstanceFloats).
void AppendInstance(std::vector<float>& out, const glm::mat4& world, const Instance& inst) {
  const Material& mat = *inst.material;
  const Color c1 = inst.colors->color1, c2 = inst.colors->color2;
  const float* mp = glm::value_ptr(world);
  out.insert(out.end(), mp, mp + 16);
  out.insert(out.end(), {c1.r, c1.g, c1.b, c1.a, c2.r, c2.g, c2.b, c2.a});
  float split = inst.colors->twoTone ? mat.twoToneSplit : -1.0f;
  float unlit = mat.shader == ShaderKind::Lit ? 0.0f : 1.0f;
  out.insert(out.end(), {split, mat.emission, unlit, 0.0f});
  glm::vec4 uv = inst.texture ? mat.sprite->UV() : glm::vec4(0, 0, 1, 1);
  out.insert(out.end(), {uv.x, uv.y, uv.z, uv.w});
}

// The lowest clip-space row (-1 the bottom of the picture, 1 its top; 1
// when nothing needs it) at which the sky's gradient still differs from its
// ground colour: the sky shader reaches the ground colour where a ray looks
// down by a quarter of its length. Rays are sampled over the picture; a ray's
// height varies smoothly with its pixel, so a margin and a row of slack keep
// what lies between the samples.
float SkyBottom(const glm::mat3& rotation, glm::vec2 tanHalfFov) {
  constexpr int kColumns = 16, kRows = 64;
  constexpr float kGroundFrom = -0.25f, kMargin = 0.03f;
  for (int row = 0; row <= kRows; ++row) {
    const float y = -1.0f + 2.0f * static_cast<float>(row) / kRows;
    for (int col = 0; col <= kColumns; ++col) {
      const float x = -1.0f + 2.0f * static_cast<float>(col) / kColumns;
      const glm::vec3 ray = rotation * glm::vec3(x * tanHalfFov.x, y * tanHalfFov.y, 1.0f);
      if (ray.y > (kGroundFrom - kMargin) * glm::length(ray)) return std::max(-1.0f, y - 2.0f / kRows);
    }
  }
  return 1.0f;
}

template <class T>
bool SameFloats(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

bool ScenePass::Init(std::string& error) {
  auto U = [](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
  const char* meshDefines[kMeshShadings] = {"", "#define TWO_TONE 1\n", "#define TEXTURED 1\n"};
  for (int k = 0; k < kMeshShadings; ++k) {
    const std::string prefix = std::string("#version 300 es\n") + meshDefines[k];
    MeshProgram& m = meshPrograms[static_cast<std::size_t>(k)];
    m.id = LinkProgram((prefix + kMeshVS).c_str(), (prefix + kMeshFS).c_str(), error);
    if (!m.id) return false;
    m.viewProj = U(m.id, "uViewProj");
    m.lightDir = U(m.id, "uLightDir");
    m.lightColor = U(m.id, "uLightColor");
    m.ambientSky = U(m.id, "uAmbientSky");
    m.ambientGround = U(m.id, "uAmbientGround");
    m.eye = U(m.id, "uEye");
    m.viewForward = U(m.id, "uViewForward");
    m.fogColor = U(m.id, "uFogColor");
    m.fog = U(m.id, "uFog");
    m.tex = U(m.id, "uTex");
  }
  for (int t = 0; t < 2; ++t) {
    const std::string prefix = t ? "#version 300 es\n#define TEXTURED 1\n" : "#version 300 es\n";
    BillboardProgram& b = billboardPrograms[static_cast<std::size_t>(t)];
    b.id = LinkProgram(kBillboardVS, (prefix + kBillboardFS).c_str(), error);
    if (!b.id) return false;
    b.viewProj = U(b.id, "uViewProj");
    b.right = U(b.id, "uRight");
    b.up = U(b.id, "uUp");
    b.tex = U(b.id, "uTex");
    b.softness = U(b.id, "uSoftness");
    b.eye = U(b.id, "uEye");
    b.fogColor = U(b.id, "uFogColor");
    b.fog = U(b.id, "uFog");
  }
  sky.id = LinkProgram(kSkyVS, kSkyFS, error);
  if (!sky.id) return false;
  sky.cameraRotation = U(sky.id, "uCameraRotation");
  sky.tanHalfFov = U(sky.id, "uTanHalfFov");
  sky.top = U(sky.id, "uTop");
  sky.horizon = U(sky.id, "uHorizon");
  sky.ground = U(sky.id, "uGround");
  sky.bottom = U(sky.id, "uBottom");

  for (int k = 0; k < kMeshKinds; ++k) {
    MeshData data = BuildPrimitive(static_cast<PrimitiveMesh>(k));
    MeshGpu& m = meshes[static_cast<std::size_t>(k)];
    gl::GenVertexArrays(1, &m.vao);
    gl::BindVertexArray(m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    gl::GenBuffers(1, &m.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2), data.indices.data(),
                   GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    m.triangles = static_cast<int>(data.indices.size() / 3);
    gl::GenBuffers(1, &m.instances);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
    const GLsizei istride = kInstanceFloats * sizeof(float);
    for (int a = 0; a < 8; ++a) {
      gl::EnableVertexAttribArray(static_cast<GLuint>(3 + a));
      gl::VertexAttribPointer(static_cast<GLuint>(3 + a), 4, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(a * 16)));
      gl::VertexAttribDivisor(static_cast<GLuint>(3 + a), 1);
    }
  }

  gl::GenVertexArrays(1, &emptyVao);

  gl::GenVertexArrays(1, &billboardVao);
  gl::BindVertexArray(billboardVao);
  // A sprite takes the whole square; a soft disc the octagon around it,
  // the square's corners cut off where the disc leaves them clear: a sixth
  // fewer pixels for the shadows, smoke and sparks, the same picture.
  std::vector<float> corners = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  const float reach = 0.5f / std::cos(glm::pi<float>() / 8.0f);
  auto octagonCorner = [&](int i) {
    const float a = glm::pi<float>() / 8.0f + static_cast<float>(i) * glm::pi<float>() / 4.0f;
    corners.push_back(std::clamp(reach * std::cos(a), -0.5f, 0.5f));
    corners.push_back(std::clamp(reach * std::sin(a), -0.5f, 0.5f));
  };
  for (int i = 1; i + 1 < 8; ++i) {
    octagonCorner(0);
    octagonCorner(i);
    octagonCorner(i + 1);
  }
  gl::GenBuffers(1, &billboardCorners);
  gl::BindBuffer(GL_ARRAY_BUFFER, billboardCorners);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                 GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  gl::GenBuffers(1, &billboardInstances);
  gl::BindBuffer(GL_ARRAY_BUFFER, billboardInstances);
  const GLsizei bstride = kBillboardFloats * sizeof(float);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, bstride, nullptr);
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bstride, reinterpret_cast<void*>(16));
  gl::VertexAttribDivisor(2, 1);
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, bstride, reinterpret_cast<void*>(32));
  gl::VertexAttribDivisor(3, 1);

  gl::BindVertexArray(0);
  return true;
}

void ScenePass::Destroy() {
  for (auto& m : meshes) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
    gl::DeleteBuffers(1, &m.instances);
    gl::DeleteVertexArrays(1, &m.vao);
  }
  GLuint buffers[] = {billboardCorners, billboardInstances};
  gl::DeleteBuffers(2, buffers);
  GLuint vaos[] = {emptyVao, billboardVao};
  gl::DeleteVertexArrays(2, vaos);
  for (GLuint p : {meshPrograms[0].id, meshPrograms[1].id, meshPrograms[2].id, billboardPrograms[0].id,
                   billboardPrograms[1].id, sky.id})
    if (p) gl::DeleteProgram(p);
  *this = ScenePass();
}

bool ScenePicture::SameAs(const ScenePicture& o) const {
  static_assert(sizeof(Uniforms) % sizeof(float) == 0, "uniforms are plain floats");
  if (std::memcmp(&u, &o.u, sizeof u) != 0) return false;
  if (!SameFloats(shadows, o.shadows) || !SameFloats(particles, o.particles)) return false;
  if (texturedCount != o.texturedCount) return false;
  for (std::size_t i = 0; i < texturedCount; ++i) {
    const Textured &a = texturedParticles[i], &b = o.texturedParticles[i];
    if (a.texture != b.texture || a.textureVersion != b.textureVersion || !SameFloats(a.data, b.data)) return false;
  }
  // Buckets in use, in drawing order; the empty ones draw nothing.
  auto next = [](const std::vector<Bucket>& list, std::size_t& i) {
    while (i < list.size() && list[i].data.empty()) ++i;
    return i < list.size() ? &list[i++] : nullptr;
  };
  std::size_t i = 0, j = 0;
  for (;;) {
    const Bucket* a = next(buckets, i);
    const Bucket* b = next(o.buckets, j);
    if (!a || !b) return a == b;
    if (a->mesh != b->mesh || a->texture != b->texture || a->textureVersion != b->textureVersion ||
        a->translucent != b->translucent || a->twoTone != b->twoTone || !SameFloats(a->data, b->data))
      return false;
  }
}

void ScenePass::Build(CellBatch& batch, const std::vector<MeshRenderer*>& members) {
  batch.parts.clear();
  batch.casters.clear();
  batch.loose.clear();
  for (MeshRenderer* r : members) {
    if (!r->IsVisible() || r->HasInstancedMaterials() || r->mesh != r->SettledMesh()) {
      batch.loose.push_back(r);
      continue;
    }
    const Instance inst = InstanceOf(*r);
    if (inst.translucent) {
      batch.loose.push_back(r);
      continue;
    }
    const RenderBounds& bounds = r->KeptWorldBounds();
    const int layer = r->gameObject().Layer();
    auto part = std::find_if(batch.parts.begin(), batch.parts.end(), [&](const CellBatch::Part& p) {
      return p.mesh == r->mesh && p.texture == inst.texture && p.twoTone == inst.twoTone;
    });
    if (part == batch.parts.end()) part = batch.parts.insert(batch.parts.end(), {r->mesh, inst.texture, inst.twoTone, {}, {}});
    part->entries.push_back({bounds.center, glm::length(bounds.extents), layer, r, r->MaterialAt(0), inst.material->Version()});
    AppendInstance(part->data, r->KeptWorldMatrix(), inst);
    if (r->blobShadow) batch.casters.push_back({bounds.center, bounds.extents, r->shadowGroundY, r->shadowSize, layer});
  }
}

bool ScenePass::StillTrue(const CellBatch& batch) {
  // What a piece can change without leaving its cell: whether it shows, its
  // mesh, its material.
  for (const CellBatch::Part& part : batch.parts)
    for (const CellBatch::Entry& e : part.entries) {
      const Material* mat = e.piece->MaterialAt(0);
      if (!e.piece->IsVisible() || e.piece->mesh != part.mesh || mat != e.material ||
          (mat && mat->Version() != e.materialVersion))
        return false;
    }
  return true;
}

bool ScenePass::Gather(const Camera* camera, int width, int height) {
  current = 1 - current;
  ScenePicture& pic = picture();
  ScenePicture::Uniforms& u = pic.u;
  u = {};
  for (auto& b : pic.buckets) b.data.clear();
  pic.shadows.clear();
  pic.particles.clear();
  pic.texturedCount = 0;
  pic.merged = 0;
  const RenderSettings& look = RenderSettings::Current();
  if (!camera) {
    // No camera: an empty background, like a phone's splash colour.
    u.clear = glm::vec4(Rgb(look.skyHorizonColor), 1.0f);
  } else {
    Gather(*camera, width, height, look);
  }
  const bool same = !forgotten && pic.SameAs(previous());
  forgotten = false;
  return same;
}

void ScenePass::Gather(const Camera& camera, int width, int height, const RenderSettings& look) {
  ScenePicture& pic = picture();
  ScenePicture::Uniforms& u = pic.u;
  u.hasCamera = 1;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 proj = camera.ProjectionMatrix(aspect);
  const glm::mat4 viewProj = u.viewProj = proj * view;
  const glm::vec3 eye = u.eye = camera.transform().position();
  const Frustum frustum(viewProj);
  u.cameraRotation = glm::mat3_cast(camera.transform().rotation());
  u.right = u.cameraRotation[0];
  u.up = u.cameraRotation[1];
  const glm::vec3 right = u.right, up = u.up;

  // The sky covers every pixel the scene leaves, so only depth needs clearing then.
  u.clear = glm::vec4(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1.0f);
  u.skyGradient = look.skyGradient ? 1.0f : 0.0f;

  // Light: the scene's sun, or a soft default from above and behind.
  const Light* light = Light::Main();
  const glm::vec3 lightDir = u.lightDir = light ? light->Direction() : glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
  u.lightColor = light ? Scale(light->color, light->intensity) : glm::vec3(1.0f, 0.97f, 0.9f);
  u.ambientSky = light ? Rgb(light->ambientColor) : glm::vec3(0.66f, 0.72f, 0.82f);
  u.ambientGround = light ? Rgb(light->ambientGroundColor) : glm::vec3(0.50f, 0.46f, 0.42f);
  float shadowStrength = light ? light->shadowStrength : 0.5f;
  u.fog = look.fog && look.fogEnd > look.fogStart ? glm::vec2(look.fogStart, 1.0f / (look.fogEnd - look.fogStart))
                                                  : glm::vec2(1e30f, 0.0f);
  u.fogColor = Rgb(look.fogColor);
  if (look.skyGradient) {
    float ty = std::tan(glm::radians(glm::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    u.tanHalfFov = {ty * aspect, ty};
    u.skyTop = Rgb(look.skyTopColor);
    u.skyHorizon = Rgb(look.skyHorizonColor);
    u.skyGround = look.fog ? Rgb(look.fogColor) : u.skyHorizon;
    u.skyBottom = SkyBottom(u.cameraRotation, u.tanHalfFov);
  }

  // Gather instances into buckets: one draw per mesh kind, texture and blend mode.
  auto bucketFor = [&](PrimitiveMesh m, const Texture* tex, bool translucent, bool twoTone) -> std::vector<float>& {
    const std::uint64_t version = tex ? tex->Version() : 0;
    for (auto& b : pic.buckets)
      if (b.mesh == m && b.texture == tex && b.textureVersion == version && b.translucent == translucent &&
          b.twoTone == twoTone)
        return b.data;
    pic.buckets.push_back({m, tex, version, translucent, twoTone, {}});
    return pic.buckets.back().data;
  };
  // Past the fog's end a piece is the fog's colour all over, the colour the
  // sky has at the horizon behind it: it is left out, so a long level costs
  // what the stretch in sight costs.
  const glm::vec3 viewForward = u.forward = camera.transform().forward();
  const float fogOut = look.fog && look.fogEnd > look.fogStart ? look.fogEnd : std::numeric_limits<float>::max();
  auto fogged = [&](glm::vec3 c, float r) { return glm::dot(c - eye, viewForward) - r >= fogOut; };
  auto castShadow = [&](const RenderBounds& bounds, float groundY, float size) {
    // An ellipse a little larger than the footprint, nudged away from the
    // sun, fainter and wider as the object rises off the ground.
    float height = std::max(0.0f, bounds.center.y - bounds.extents.y - groundY);
    float lift = bounds.extents.y + height;
    glm::vec2 drift = glm::vec2(lightDir.x, lightDir.z) * (lift * 0.35f / std::max(0.3f, -lightDir.y));
    glm::vec3 at(bounds.center.x + drift.x, groundY + 0.015f, bounds.center.z + drift.y);
    float spread = size * (1.0f + height * 0.15f);
    float sx = (bounds.extents.x * 2.0f + 0.5f) * 1.25f * spread, sz = (bounds.extents.z * 2.0f + 0.5f) * 1.2f * spread;
    if (frustum.Visible(at, std::max(sx, sz)) && !fogged(at, std::max(sx, sz))) {
      float fade = 1.0f / (1.0f + height * 0.35f);
      pic.shadows.insert(pic.shadows.end(), {at.x, at.y, at.z, sx, 0.04f, 0.06f, 0.12f, shadowStrength * fade, 0.0f, sz / sx});
    }
  };
  // What the camera may see: the pieces that moved lately, and those of the
  // grid's cells in view short of the fog's end.
  SceneIndex& index = SceneIndex::Get();
  index.Update();
  stale.clear();
  auto cellMayShow = [&](glm::vec3 lo, glm::vec3 hi) {
    const glm::vec3 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    return frustum.Visible(c, half, 0) && !fogged(c, glm::length(half));
  };
  auto visitPiece = [&](MeshRenderer& piece, bool settled) {
    MeshRenderer* r = &piece;
    if (!r->IsVisible() || !camera.Draws(r->gameObject().Layer())) return;
    if (settled && r->mesh != r->SettledMesh()) {
      stale.push_back(r);  // other bounds than its cell knows
      settled = false;
    }
    const RenderBounds bounds = settled ? r->KeptWorldBounds() : r->WorldBounds();
    float radius = glm::length(bounds.extents);
    if (r->blobShadow) castShadow(bounds, r->shadowGroundY, r->shadowSize);
    if (!frustum.Visible(bounds.center, radius) || fogged(bounds.center, radius)) return;
    const Instance inst = InstanceOf(*r);
    AppendInstance(bucketFor(r->mesh, inst.texture, inst.translucent, inst.twoTone),
                   settled ? r->KeptWorldMatrix() : r->WorldMatrix(), inst);
  };
  auto visitCell = [&](const SceneIndex::CellView& cell) {
    CellBatch& batch = cellBatches[cell.key];
    if (batch.version != cell.version || !StillTrue(batch)) {
      Build(batch, cell.members);
      batch.version = cell.version;
    }
    for (MeshRenderer* r : batch.loose) visitPiece(*r, true);
    for (const CellBatch::Caster& c : batch.casters)
      if (camera.Draws(c.layer)) castShadow({c.center, c.extents}, c.groundY, c.size);
    for (const CellBatch::Part& part : batch.parts) {
      std::vector<float>* out = nullptr;
      for (std::size_t i = 0; i < part.entries.size(); ++i) {
        const CellBatch::Entry& e = part.entries[i];
        if (!camera.Draws(e.layer) || !frustum.Visible(e.center, e.radius) || fogged(e.center, e.radius)) continue;
        if (!out) out = &bucketFor(part.mesh, part.texture, false, part.twoTone);
        const float* from = &part.data[i * kInstanceFloats];
        out->insert(out->end(), from, from + kInstanceFloats);
        ++pic.merged;
      }
    }
  };
  const float reach = fogOut < std::numeric_limits<float>::max() ? 2.0f * (fogOut + SceneIndex::kCell) : camera.farClip;
  index.ForEachCell(eye, reach, cellMayShow, [&](MeshRenderer& r) { visitPiece(r, false); }, visitCell);
  for (MeshRenderer* r : stale) index.Moved(*r);
  // Near objects first so hidden pixels fail the depth test early; the
  // ground (planes) after everything standing on it.
  std::stable_sort(pic.buckets.begin(), pic.buckets.end(), [](const ScenePicture::Bucket& x, const ScenePicture::Bucket& y) {
    return (x.mesh == PrimitiveMesh::Plane) < (y.mesh == PrimitiveMesh::Plane);
  });
  for (auto& b : pic.buckets) SortByDistance(b.data, eye, b.translucent, order, sorted);

  if (Engine* e = Engine::CurrentOrNull()) {
    // On a phone a blast's puffs are fill, the cost that grows with every
    // layer: one near the lens would cover the picture and hide the car
    // for no more smoke than the player already sees. So a puff is drawn
    // no taller than a share of the view, and one about to touch the lens
    // fades out and then is not drawn at all.
    const float tanHalfFov = std::tan(glm::radians(glm::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float tallest = kParticleTallest * 2.0f * tanHalfFov;  // largest size a unit deep
    const float nearGone = std::max(camera.nearClip, kParticleNearGone);
    const float nearFaded = std::max(nearGone + 0.1f, kParticleNearFaded);
    // Systems with the default look share one draw; textured ones draw alone.
    for (ParticleSystem* ps : e->FindObjectsOfType<ParticleSystem>()) {
      if (!ps->Enabled() || ps->ParticleCount() == 0 || !camera.Draws(ps->gameObject().Layer())) continue;
      const Texture* tex = ps->material && ps->material->sprite ? ps->material->sprite->texture.get() : nullptr;
      Color tint = ps->material ? ps->material->color() : Color::White();
      std::vector<float>* outp = &pic.particles;
      if (tex) {
        if (pic.texturedCount == pic.texturedParticles.size()) pic.texturedParticles.push_back({});
        ScenePicture::Textured& own = pic.texturedParticles[pic.texturedCount++];
        own.texture = tex;
        own.textureVersion = tex->Version();
        own.data.clear();
        outp = &own.data;
      }
      std::vector<float>& out = *outp;
      for (const Particle& p : ps->Particles()) {
        glm::vec3 at = ps->WorldPosition(p);
        float size = ps->SizeOf(p);
        // A streak is thin: it may cross the lens without covering the view.
        const bool streak = ps->stretch > 0.0f;
        const float depth = glm::dot(at - eye, viewForward);
        if ((!streak && depth <= nearGone) || !frustum.Visible(at, size)) continue;
        Color c = ps->ColorOf(p);
        if (!streak && depth < nearFaded) c.a *= (depth - nearGone) / (nearFaded - nearGone);
        size = std::min(size, tallest * std::max(depth, camera.nearClip));
        float angle = glm::radians(p.rotation), stretch = 1.0f;
        if (ps->stretch > 0.0f) {
          // A streak: long along the motion as the camera sees it across
          // its view, `stretch` seconds of travel longer than it is wide.
          glm::vec3 v = ps->WorldVelocity(p);
          glm::vec2 across(glm::dot(v, right), glm::dot(v, up));
          float travel = glm::length(across) * ps->stretch;
          if (travel > 1e-4f && size > 1e-4f) {
            angle = std::atan2(-across.x, across.y);
            stretch = 1.0f + travel / size;
          }
        }
        out.insert(out.end(), {at.x, at.y, at.z, size, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a,
                               angle, stretch});
      }
      if (tex && out.empty()) --pic.texturedCount;
    }
  }
}

void ScenePass::Submit(RenderStats& stats, TextureCache& textures) {
  const ScenePicture& pic = picture();
  const ScenePicture::Uniforms& u = pic.u;
  stats.merged += pic.merged;
  if (u.hasCamera <= 0) {
    gl::ClearColor(u.clear.r, u.clear.g, u.clear.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Under the sky's lowest row the sky is its ground colour all over.
  const glm::vec3 clear = u.skyGradient > 0 ? u.skyGround : glm::vec3(u.clear);
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CCW);
  for (const MeshProgram& mesh : meshPrograms) {
    gl::UseProgram(mesh.id);
    gl::UniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, glm::value_ptr(u.viewProj));
    gl::Uniform3f(mesh.lightDir, u.lightDir.x, u.lightDir.y, u.lightDir.z);
    gl::Uniform3f(mesh.lightColor, u.lightColor.x, u.lightColor.y, u.lightColor.z);
    gl::Uniform3f(mesh.ambientSky, u.ambientSky.x, u.ambientSky.y, u.ambientSky.z);
    gl::Uniform3f(mesh.ambientGround, u.ambientGround.x, u.ambientGround.y, u.ambientGround.z);
    gl::Uniform3f(mesh.eye, u.eye.x, u.eye.y, u.eye.z);
    gl::Uniform3f(mesh.viewForward, u.forward.x, u.forward.y, u.forward.z);
    gl::Uniform3f(mesh.fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
    gl::Uniform2f(mesh.fog, u.fog.x, u.fog.y);
    gl::Uniform1i(mesh.tex, 0);
  }
  gl::ActiveTexture(GL_TEXTURE0);

  auto drawBuckets = [&](bool translucent) {
    for (auto& b : pic.buckets) {
      if (b.translucent != translucent || b.data.empty()) continue;
      MeshGpu& m = meshes[static_cast<std::size_t>(b.mesh)];
      gl::UseProgram(meshPrograms[b.texture ? kTextured : b.twoTone ? kTwoTone : kPlain].id);
      if (b.texture) textures.Bind(*b.texture);
      gl::BindVertexArray(m.vao);
      gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
      gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.data.size() * sizeof(float)), b.data.data(),
                     GL_STREAM_DRAW);
      auto count = static_cast<GLsizei>(b.data.size() / kInstanceFloats);
      gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
      ++stats.drawCalls;
      stats.instances += count;
      stats.triangles += count * m.triangles;
    }
  };
  gl::Disable(GL_BLEND);
  drawBuckets(false);

  if (u.skyGradient > 0 && u.skyBottom < 1.0f) {
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(sky.id);
    gl::UniformMatrix3fv(sky.cameraRotation, 1, GL_FALSE, glm::value_ptr(u.cameraRotation));
    gl::Uniform2f(sky.tanHalfFov, u.tanHalfFov.x, u.tanHalfFov.y);
    gl::Uniform3f(sky.top, u.skyTop.x, u.skyTop.y, u.skyTop.z);
    gl::Uniform3f(sky.horizon, u.skyHorizon.x, u.skyHorizon.y, u.skyHorizon.z);
    gl::Uniform3f(sky.ground, u.skyGround.x, u.skyGround.y, u.skyGround.z);
    gl::Uniform1f(sky.bottom, u.skyBottom);
    gl::BindVertexArray(emptyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // Billboards: shadows flat on the ground, then particles facing the camera.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  for (const BillboardProgram& b : billboardPrograms) {
    gl::UseProgram(b.id);
    gl::UniformMatrix4fv(b.viewProj, 1, GL_FALSE, glm::value_ptr(u.viewProj));
    gl::Uniform3f(b.eye, u.eye.x, u.eye.y, u.eye.z);
    gl::Uniform3f(b.fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
    gl::Uniform2f(b.fog, u.fog.x, u.fog.y);
    gl::Uniform1i(b.tex, 0);
    gl::Uniform3f(b.right, u.right.x, u.right.y, u.right.z);
    gl::Uniform3f(b.up, u.up.x, u.up.y, u.up.z);
    gl::Uniform1f(b.softness, 0.6f);
  }
  const BillboardProgram& soft = billboardPrograms[0];
  gl::BindVertexArray(billboardVao);
  auto drawBillboards = [&](const std::vector<float>& data, bool disc) {
    gl::BindBuffer(GL_ARRAY_BUFFER, billboardInstances);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    auto count = static_cast<GLsizei>(data.size() / kBillboardFloats);
    if (disc)
      gl::DrawArraysInstanced(GL_TRIANGLES, kSquareCorners, kOctagonCorners, count);
    else
      gl::DrawArraysInstanced(GL_TRIANGLES, 0, kSquareCorners, count);
    ++stats.drawCalls;
    stats.instances += count;
    stats.triangles += count * (disc ? kOctagonCorners : kSquareCorners) / 3;
  };
  if (!pic.shadows.empty()) {
    // Flat on the ground rather than facing the camera.
    gl::UseProgram(soft.id);
    gl::Uniform3f(soft.right, 1, 0, 0);
    gl::Uniform3f(soft.up, 0, 0, 1);
    gl::Uniform1f(soft.softness, 0.7f);
    drawBillboards(pic.shadows, true);
    gl::Uniform3f(soft.right, u.right.x, u.right.y, u.right.z);
    gl::Uniform3f(soft.up, u.up.x, u.up.y, u.up.z);
    gl::Uniform1f(soft.softness, 0.6f);
  }
  for (std::size_t i = 0; i < pic.texturedCount; ++i) {
    gl::UseProgram(billboardPrograms[1].id);
    textures.Bind(*pic.texturedParticles[i].texture);
    drawBillboards(pic.texturedParticles[i].data, false);
  }
  if (!pic.particles.empty()) {
    gl::UseProgram(soft.id);
    drawBillboards(pic.particles, true);
  }

  // Translucent meshes last, over everything opaque.
  gl::Enable(GL_CULL_FACE);
  drawBuckets(true);
  gl::DepthMask(GL_TRUE);
}

}  // namespace engine::detail
