#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/Gl.h"
#include "engine/render/detail/Meshes.h"
#include "engine/render/detail/Shaders.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

constexpr int kMeshKinds = 6;
constexpr int kInstanceFloats = 16 + 4 + 4 + 4 + 4;
constexpr int kBillboardFloats = 4 + 4 + 2;
constexpr int kUiFloats = 20;
constexpr int kMaxUiQuads = 16000;  // per flush: 4 vertices each fit 16-bit indices

std::uint64_t g_nextContext = 1;

GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = gl::CreateShader(type);
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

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
};

// Orders a bucket's instances by distance of their origin from the eye: near
// first for opaque ones, far first for blended ones.
void SortByDistance(std::vector<float>& data, glm::vec3 eye, bool farFirst) {
  const std::size_t n = data.size() / kInstanceFloats;
  if (n < 2) return;
  std::vector<std::pair<float, std::size_t>> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = &data[i * kInstanceFloats + 12];
    glm::vec3 d = glm::vec3(m[0], m[1], m[2]) - eye;
    order[i] = {farFirst ? -glm::dot(d, d) : glm::dot(d, d), i};
  }
  std::sort(order.begin(), order.end());
  std::vector<float> sorted(data.size());
  for (std::size_t i = 0; i < n; ++i)
    std::copy_n(&data[order[i].second * kInstanceFloats], kInstanceFloats, &sorted[i * kInstanceFloats]);
  data.swap(sorted);
}

}  // namespace

struct RenderSystem::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::uint64_t contextId = 0;

  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, lightDir, lightColor, ambientSky, ambientGround, eye, viewForward, fogColor, fog, tex;
  };
  std::array<MeshProgram, 2> meshPrograms;  // plain, textured
  struct SkyProgram {
    GLuint id = 0;
    GLint cameraRotation, tanHalfFov, top, horizon, ground;
  } sky;
  struct BillboardProgram {
    GLuint id = 0;
    GLint viewProj, right, up, tex, softness, eye, fogColor, fog;
  };
  std::array<BillboardProgram, 2> billboardPrograms;  // soft disc, textured
  struct UiProgram {
    GLuint id = 0;
    GLint screen, tex, glyphs;
  };
  enum UiKind { kUiShape, kUiSprite, kUiText, kUiRadial, kUiKinds };
  std::array<UiProgram, kUiKinds> ui;

  struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    int triangles = 0;
  };
  std::array<MeshGpu, kMeshKinds> meshes;
  GLuint emptyVao = 0;
  GLuint billboardVao = 0, billboardCorners = 0, billboardInstances = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  std::shared_ptr<Texture> white;
  std::vector<GLuint> textures;  // every texture made in this context

  // Per-frame scratch, kept to avoid reallocating.
  struct Bucket {
    PrimitiveMesh mesh;
    const Texture* texture;
    bool translucent;
    std::vector<float> data;
  };
  std::vector<Bucket> buckets;
  std::vector<float> shadows;
  std::vector<float> particles;
  std::vector<float> uiVerts;

  GLuint TextureHandle(const Texture& t) {
    if (t.gpuContext != contextId || t.gpuHandle == 0) {
      GLuint h = 0;
      gl::GenTextures(1, &h);
      textures.push_back(h);
      t.gpuHandle = h;
      t.gpuContext = contextId;
      t.gpuVersion = 0;
    }
    gl::BindTexture(GL_TEXTURE_2D, t.gpuHandle);
    if (t.gpuVersion != t.Version()) {
      gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.Pixels().data());
      GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      t.gpuVersion = t.Version();
    }
    return t.gpuHandle;
  }

  bool Init(std::string& error);
  void Destroy();
  void ReleaseDeadTextures() {
    auto& released = ReleasedGpuHandles();
    for (std::size_t i = 0; i < released.size();) {
      bool live = std::find(LiveGpuContexts().begin(), LiveGpuContexts().end(), released[i].first) != LiveGpuContexts().end();
      if (live && released[i].first != contextId) {
        ++i;
        continue;
      }
      if (live) {
        GLuint h = released[i].second;
        gl::DeleteTextures(1, &h);
        textures.erase(std::remove(textures.begin(), textures.end(), h), textures.end());
      }
      released[i] = released.back();
      released.pop_back();
    }
  }
  void DrawScene(const Camera& camera, int width, int height, RenderStats& stats);
  void DrawUi(int width, int height, RenderStats& stats);
};

bool RenderSystem::Impl::Init(std::string& error) {
  auto U = [](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
  for (int t = 0; t < 2; ++t) {
    const std::string prefix = t ? "#version 300 es\n#define TEXTURED 1\n" : "#version 300 es\n";
    MeshProgram& m = meshPrograms[static_cast<std::size_t>(t)];
    m.id = Link(detail::kMeshVS, (prefix + detail::kMeshFS).c_str(), error);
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
    BillboardProgram& b = billboardPrograms[static_cast<std::size_t>(t)];
    b.id = Link(detail::kBillboardVS, (prefix + detail::kBillboardFS).c_str(), error);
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
  sky.id = Link(detail::kSkyVS, detail::kSkyFS, error);
  if (!sky.id) return false;
  const char* uiDefines[kUiKinds] = {"UI_SHAPE", "UI_SPRITE", "UI_TEXT", "UI_RADIAL"};
  for (int k = 0; k < kUiKinds; ++k) {
    std::string fs = std::string("#version 300 es\n#define ") + uiDefines[k] + " 1\n" + detail::kUiFS;
    UiProgram& p = ui[static_cast<std::size_t>(k)];
    p.id = Link(detail::kUiVS, fs.c_str(), error);
    if (!p.id) return false;
    p.screen = gl::GetUniformLocation(p.id, "uScreen");
    p.tex = gl::GetUniformLocation(p.id, "uTex");
    p.glyphs = gl::GetUniformLocation(p.id, "uGlyphs");
  }
  sky.cameraRotation = U(sky.id, "uCameraRotation");
  sky.tanHalfFov = U(sky.id, "uTanHalfFov");
  sky.top = U(sky.id, "uTop");
  sky.horizon = U(sky.id, "uHorizon");
  sky.ground = U(sky.id, "uGround");

  for (int k = 0; k < kMeshKinds; ++k) {
    detail::MeshData data = detail::BuildPrimitive(static_cast<PrimitiveMesh>(k));
    MeshGpu& m = meshes[static_cast<std::size_t>(k)];
    gl::GenVertexArrays(1, &m.vao);
    gl::BindVertexArray(m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(detail::MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(detail::MeshVertex);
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
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  gl::GenBuffers(1, &billboardCorners);
  gl::BindBuffer(GL_ARRAY_BUFFER, billboardCorners);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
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

  gl::GenVertexArrays(1, &uiVao);
  gl::BindVertexArray(uiVao);
  gl::GenBuffers(1, &uiVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const GLsizei ustride = kUiFloats * sizeof(float);
  const int sizes[] = {2, 2, 4, 4, 4, 4};
  int offset = 0;
  for (int a = 0; a < 6; ++a) {
    gl::EnableVertexAttribArray(static_cast<GLuint>(a));
    gl::VertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, ustride,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset * 4)));
    offset += sizes[a];
  }
  std::vector<std::uint16_t> quadIndices;
  quadIndices.reserve(kMaxUiQuads * 6);
  for (int q = 0; q < kMaxUiQuads; ++q) {
    auto b = static_cast<std::uint16_t>(q * 4);
    quadIndices.insert(quadIndices.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                                           static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
  }
  gl::GenBuffers(1, &uiIbo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 2), quadIndices.data(),
                 GL_STATIC_DRAW);
  gl::BindVertexArray(0);

  white = Texture::Solid(2, 2, Color::White());
  return true;
}

void RenderSystem::Impl::Destroy() {
  if (!context) return;
  for (auto& m : meshes) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
    gl::DeleteBuffers(1, &m.instances);
    gl::DeleteVertexArrays(1, &m.vao);
  }
  GLuint buffers[] = {billboardCorners, billboardInstances, uiVbo, uiIbo};
  gl::DeleteBuffers(4, buffers);
  GLuint vaos[] = {emptyVao, billboardVao, uiVao};
  gl::DeleteVertexArrays(3, vaos);
  if (!textures.empty()) gl::DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  textures.clear();
  // Handles of this context die with it.
  LiveGpuContexts().erase(std::remove(LiveGpuContexts().begin(), LiveGpuContexts().end(), contextId), LiveGpuContexts().end());
  auto& released = ReleasedGpuHandles();
  released.erase(std::remove_if(released.begin(), released.end(), [&](auto& r) { return r.first == contextId; }),
                 released.end());
  for (GLuint p : {meshPrograms[0].id, meshPrograms[1].id, billboardPrograms[0].id, billboardPrograms[1].id, sky.id})
    if (p) gl::DeleteProgram(p);
  for (auto& p : ui)
    if (p.id) gl::DeleteProgram(p.id);
}

// ---- scene -------------------------------------------------------------------------

void RenderSystem::Impl::DrawScene(const Camera& camera, int width, int height, RenderStats& stats) {
  const RenderSettings& look = RenderSettings::Current();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 proj = camera.ProjectionMatrix(aspect);
  const glm::mat4 viewProj = proj * view;
  const glm::vec3 eye = camera.transform().position();
  const Frustum frustum(viewProj);

  // The sky covers every pixel the scene leaves, so only depth needs clearing then.
  Color clear = camera.clearColor;
  gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl::DepthMask(GL_TRUE);
  gl::Clear(look.skyGradient ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Light: the scene's sun, or a soft default from above and behind.
  const Light* light = Light::Main();
  glm::vec3 lightDir = light ? light->Direction() : glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
  glm::vec3 lightColor = light ? Scale(light->color, light->intensity) : glm::vec3(1.0f, 0.97f, 0.9f);
  glm::vec3 ambientSky = light ? Rgb(light->ambientColor) : glm::vec3(0.66f, 0.72f, 0.82f);
  glm::vec3 ambientGround = light ? Rgb(light->ambientGroundColor) : glm::vec3(0.50f, 0.46f, 0.42f);
  float shadowStrength = light ? light->shadowStrength : 0.5f;
  glm::vec2 fog = look.fog && look.fogEnd > look.fogStart ? glm::vec2(look.fogStart, 1.0f / (look.fogEnd - look.fogStart))
                                                          : glm::vec2(1e30f, 0.0f);
  glm::vec3 fogColor = Rgb(look.fogColor);

  // Gather instances into buckets: one draw per mesh kind, texture and blend mode.
  for (auto& b : buckets) b.data.clear();
  shadows.clear();
  auto bucketFor = [&](PrimitiveMesh m, const Texture* tex, bool translucent) -> std::vector<float>& {
    for (auto& b : buckets)
      if (b.mesh == m && b.texture == tex && b.translucent == translucent) return b.data;
    buckets.push_back({m, tex, translucent, {}});
    return buckets.back().data;
  };
  static const Material fallback;
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->IsVisible()) continue;
    RenderBounds bounds = r->WorldBounds();
    float radius = glm::length(bounds.extents);
    bool seen = frustum.Visible(bounds.center, radius);
    if (r->blobShadow) {
      // An ellipse a little larger than the footprint, nudged away from the
      // sun, fainter and wider as the object rises off the ground.
      float height = std::max(0.0f, bounds.center.y - bounds.extents.y - r->shadowGroundY);
      float lift = bounds.extents.y + height;
      glm::vec2 drift = glm::vec2(lightDir.x, lightDir.z) * (lift * 0.35f / std::max(0.3f, -lightDir.y));
      glm::vec3 at(bounds.center.x + drift.x, r->shadowGroundY + 0.015f, bounds.center.z + drift.y);
      float spread = r->shadowSize * (1.0f + height * 0.15f);
      float sx = (bounds.extents.x * 2.0f + 0.5f) * 1.25f * spread, sz = (bounds.extents.z * 2.0f + 0.5f) * 1.2f * spread;
      if (frustum.Visible(at, std::max(sx, sz))) {
        float fade = 1.0f / (1.0f + height * 0.35f);
        shadows.insert(shadows.end(), {at.x, at.y, at.z, sx, 0.04f, 0.06f, 0.12f, shadowStrength * fade, 0.0f, sz / sx});
      }
    }
    if (!seen) continue;
    const Material* mat = r->MaterialAt(0);
    if (!mat) mat = &fallback;
    Color c1 = mat->GetColor("_Color1"), c2 = mat->GetColor("_Color2");
    if (!mat->HasProperty("_Color1") && !mat->HasProperty("_Color2")) c1 = c2 = mat->color();
    const Texture* tex = mat->sprite && mat->sprite->texture ? mat->sprite->texture.get() : nullptr;
    bool translucent = c1.a < 0.999f || c2.a < 0.999f;
    std::vector<float>& out = bucketFor(r->mesh, tex, translucent);
    glm::mat4 model = r->transform().localToWorld();
    const float* mp = glm::value_ptr(model);
    out.insert(out.end(), mp, mp + 16);
    out.insert(out.end(), {c1.r, c1.g, c1.b, c1.a, c2.r, c2.g, c2.b, c2.a});
    float split = mat->HasProperty("_Color2") ? mat->twoToneSplit : -1.0f;
    float unlit = mat->shader == ShaderKind::Lit ? 0.0f : 1.0f;
    out.insert(out.end(), {split, mat->emission, unlit, 0.0f});
    glm::vec4 uv = tex ? mat->sprite->UV() : glm::vec4(0, 0, 1, 1);
    out.insert(out.end(), {uv.x, uv.y, uv.z, uv.w});
  }

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CCW);
  for (const MeshProgram& mesh : meshPrograms) {
    gl::UseProgram(mesh.id);
    gl::UniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3f(mesh.lightDir, lightDir.x, lightDir.y, lightDir.z);
    gl::Uniform3f(mesh.lightColor, lightColor.x, lightColor.y, lightColor.z);
    gl::Uniform3f(mesh.ambientSky, ambientSky.x, ambientSky.y, ambientSky.z);
    gl::Uniform3f(mesh.ambientGround, ambientGround.x, ambientGround.y, ambientGround.z);
    gl::Uniform3f(mesh.eye, eye.x, eye.y, eye.z);
    glm::vec3 forward = camera.transform().forward();
    gl::Uniform3f(mesh.viewForward, forward.x, forward.y, forward.z);
    gl::Uniform3f(mesh.fogColor, fogColor.x, fogColor.y, fogColor.z);
    gl::Uniform2f(mesh.fog, fog.x, fog.y);
    gl::Uniform1i(mesh.tex, 0);
  }
  gl::ActiveTexture(GL_TEXTURE0);

  // Near objects first so hidden pixels fail the depth test early; the
  // ground (planes) after everything standing on it.
  std::stable_sort(buckets.begin(), buckets.end(), [](const Bucket& x, const Bucket& y) {
    return (x.mesh == PrimitiveMesh::Plane) < (y.mesh == PrimitiveMesh::Plane);
  });
  for (auto& b : buckets) SortByDistance(b.data, eye, b.translucent);
  auto drawBuckets = [&](bool translucent) {
    for (auto& b : buckets) {
      if (b.translucent != translucent || b.data.empty()) continue;
      MeshGpu& m = meshes[static_cast<std::size_t>(b.mesh)];
      gl::UseProgram(meshPrograms[b.texture ? 1 : 0].id);
      if (b.texture) TextureHandle(*b.texture);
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

  if (look.skyGradient) {
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(sky.id);
    glm::mat3 rot = glm::mat3_cast(camera.transform().rotation());
    gl::UniformMatrix3fv(sky.cameraRotation, 1, GL_FALSE, glm::value_ptr(rot));
    float ty = std::tan(glm::radians(glm::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    gl::Uniform2f(sky.tanHalfFov, ty * aspect, ty);
    glm::vec3 top = Rgb(look.skyTopColor), horizon = Rgb(look.skyHorizonColor);
    gl::Uniform3f(sky.top, top.x, top.y, top.z);
    gl::Uniform3f(sky.horizon, horizon.x, horizon.y, horizon.z);
    glm::vec3 ground = look.fog ? Rgb(look.fogColor) : horizon;
    gl::Uniform3f(sky.ground, ground.x, ground.y, ground.z);
    gl::BindVertexArray(emptyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // Billboards: shadows flat on the ground, then particles facing the camera.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  glm::mat3 camRot = glm::mat3_cast(camera.transform().rotation());
  glm::vec3 right = camRot[0], up = camRot[1];
  for (const BillboardProgram& b : billboardPrograms) {
    gl::UseProgram(b.id);
    gl::UniformMatrix4fv(b.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3f(b.eye, eye.x, eye.y, eye.z);
    gl::Uniform3f(b.fogColor, fogColor.x, fogColor.y, fogColor.z);
    gl::Uniform2f(b.fog, fog.x, fog.y);
    gl::Uniform1i(b.tex, 0);
    gl::Uniform3f(b.right, right.x, right.y, right.z);
    gl::Uniform3f(b.up, up.x, up.y, up.z);
    gl::Uniform1f(b.softness, 0.6f);
  }
  const BillboardProgram& soft = billboardPrograms[0];
  gl::BindVertexArray(billboardVao);
  auto drawBillboards = [&](const std::vector<float>& data) {
    gl::BindBuffer(GL_ARRAY_BUFFER, billboardInstances);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    auto count = static_cast<GLsizei>(data.size() / kBillboardFloats);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats.drawCalls;
    stats.instances += count;
    stats.triangles += count * 2;
  };
  if (!shadows.empty()) {
    // Flat on the ground rather than facing the camera.
    gl::UseProgram(soft.id);
    gl::Uniform3f(soft.right, 1, 0, 0);
    gl::Uniform3f(soft.up, 0, 0, 1);
    gl::Uniform1f(soft.softness, 0.7f);
    drawBillboards(shadows);
    gl::Uniform3f(soft.right, right.x, right.y, right.z);
    gl::Uniform3f(soft.up, up.x, up.y, up.z);
    gl::Uniform1f(soft.softness, 0.6f);
  }
  if (Engine* e = Engine::CurrentOrNull()) {
    // Systems with the default look share one draw; textured ones draw alone.
    particles.clear();
    for (ParticleSystem* ps : e->FindObjectsOfType<ParticleSystem>()) {
      if (!ps->Enabled() || ps->ParticleCount() == 0) continue;
      const Texture* tex = ps->material && ps->material->sprite ? ps->material->sprite->texture.get() : nullptr;
      Color tint = ps->material ? ps->material->color() : Color::White();
      std::vector<float> own;
      std::vector<float>& out = tex ? own : particles;
      for (const Particle& p : ps->Particles()) {
        glm::vec3 at = ps->WorldPosition(p);
        float size = ps->SizeOf(p);
        if (!frustum.Visible(at, size)) continue;
        Color c = ps->ColorOf(p);
        out.insert(out.end(), {at.x, at.y, at.z, size, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a,
                               glm::radians(p.rotation), 1.0f});
      }
      if (tex && !own.empty()) {
        gl::UseProgram(billboardPrograms[1].id);
        TextureHandle(*tex);
        drawBillboards(own);
      }
    }
    if (!particles.empty()) {
      gl::UseProgram(soft.id);
      drawBillboards(particles);
    }
  }

  // Translucent meshes last, over everything opaque.
  gl::Enable(GL_CULL_FACE);
  drawBuckets(true);
  gl::DepthMask(GL_TRUE);
}

// ---- 2D ----------------------------------------------------------------------------

void RenderSystem::Impl::DrawUi(int width, int height, RenderStats& stats) {
  const auto& items = Draw2D::Items();
  if (items.empty()) return;
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& p : ui) {
    gl::UseProgram(p.id);
    gl::Uniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1i(p.tex, 0);
    gl::Uniform1i(p.glyphs, 1);
  }
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);

  uiVerts.clear();
  // Sprites and glyphs sample different units, so a label of text and
  // inline flags stays one batch.
  const Texture* batchTexture = nullptr;
  const Texture* batchGlyphs = nullptr;
  Clip2D batchClip;
  int batchKind = -1;
  auto flush = [&] {
    if (uiVerts.empty()) return;
    gl::UseProgram(ui[static_cast<std::size_t>(batchKind)].id);
    gl::ActiveTexture(GL_TEXTURE1);
    TextureHandle(batchGlyphs ? *batchGlyphs : *white);
    gl::ActiveTexture(GL_TEXTURE0);
    TextureHandle(batchTexture ? *batchTexture : *white);
    if (batchClip.enabled) {
      gl::Enable(GL_SCISSOR_TEST);
      glm::vec4 r = batchClip.rect;
      gl::Scissor(static_cast<GLint>(r.x), static_cast<GLint>(static_cast<float>(height) - r.y - r.w),
                  static_cast<GLsizei>(std::max(0.0f, r.z)), static_cast<GLsizei>(std::max(0.0f, r.w)));
    } else {
      gl::Disable(GL_SCISSOR_TEST);
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(float)), uiVerts.data(), GL_STREAM_DRAW);
    auto quads = static_cast<GLsizei>(uiVerts.size() / (kUiFloats * 4));
    gl::DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawCalls;
    stats.triangles += quads * 2;
    uiVerts.clear();
  };
  // Plain shapes sample nothing, so they join whatever batch is open.
  auto use = [&](int kind, const Texture* tex, const Texture* glyphs, const Clip2D& clip) {
    bool clipChanged = clip.enabled != batchClip.enabled || (clip.enabled && clip.rect != batchClip.rect);
    bool texChanged = (tex && batchTexture && tex != batchTexture) || (glyphs && batchGlyphs && glyphs != batchGlyphs);
    if (kind != batchKind || clipChanged || texChanged || uiVerts.size() / (kUiFloats * 4) >= kMaxUiQuads) {
      flush();
      batchTexture = batchGlyphs = nullptr;
    }
    if (tex) batchTexture = tex;
    if (glyphs) batchGlyphs = glyphs;
    batchClip = clip;
    batchKind = kind;
  };
  // One quad: rect, uv rect, colours, mode, radius, radial fill, smoothing.
  auto emit = [&](glm::vec4 rect, glm::vec4 uv, Color c, Color c2, float mode, float radius, float radial, float w,
                  float rotation) {
    glm::vec2 half(rect.z * 0.5f, rect.w * 0.5f);
    glm::vec2 centre(rect.x + half.x, rect.y + half.y);
    float cs = std::cos(glm::radians(rotation)), sn = std::sin(glm::radians(rotation));
    const glm::vec2 corner[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const glm::vec2 tc[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    for (int i = 0; i < 4; ++i) {
      glm::vec2 local = corner[i] * half;
      glm::vec2 p = centre + glm::vec2(local.x * cs - local.y * sn, local.x * sn + local.y * cs);
      uiVerts.insert(uiVerts.end(), {p.x, p.y, tc[i].x, tc[i].y, c.r, c.g, c.b, c.a, c2.r, c2.g, c2.b, c2.a, local.x, local.y,
                           half.x, half.y, radius, mode, radial, w});
    }
    ++stats.quads2D;
  };

  for (const DrawItem2D& item : items) {
    if (item.kind == DrawItem2D::Kind::Quad) {
      const Quad2D& q = item.quad;
      if (q.rect.z <= 0 || q.rect.w <= 0 || q.color.a <= 0) continue;
      const Texture* tex = q.sprite && q.sprite->texture ? q.sprite->texture.get() : nullptr;
      glm::vec4 uv = q.uv;
      if (tex) {
        glm::vec4 s = q.sprite->UV();
        uv = {s.x + (s.z - s.x) * q.uv.x, s.y + (s.w - s.y) * q.uv.y, s.x + (s.z - s.x) * q.uv.z,
              s.y + (s.w - s.y) * q.uv.w};
      }
      glm::vec4 rect = q.rect;
      float amount = std::clamp(q.fillAmount, 0.0f, 1.0f);
      float radial = -1;
      if (q.fill == FillMethod::Horizontal || q.fill == FillMethod::Vertical) {
        if (amount <= 0) continue;
        // Crop the quad and its texture together so the image is revealed, not squeezed.
        bool fromEnd = q.fillOrigin == 1;
        if (q.fill == FillMethod::Horizontal) {
          float w = rect.z * amount, du = (uv.z - uv.x) * amount;
          if (fromEnd) {
            rect.x += rect.z - w;
            uv.x = uv.z - du;
          } else {
            uv.z = uv.x + du;
          }
          rect.z = w;
        } else {
          float h = rect.w * amount, dv = (uv.w - uv.y) * amount;
          if (fromEnd) {
            uv.w = uv.y + dv;
          } else {
            rect.y += rect.w - h;
            uv.y = uv.w - dv;
          }
          rect.w = h;
        }
      } else if (q.fill == FillMethod::Radial360) {
        if (amount <= 0) continue;
        if (amount < 1) radial = amount + (q.fillOrigin == 1 ? 2.0f : 0.0f);
      }
      use(radial >= 0 ? kUiRadial : tex ? kUiSprite : kUiShape, tex, nullptr, item.clip);
      glm::vec4 border = tex ? q.sprite->border : glm::vec4(0.0f);
      if (border != glm::vec4(0.0f) && q.fill == FillMethod::None && q.uv == glm::vec4(0, 0, 1, 1) && q.rotation == 0) {
        // Nine-slice: corners keep their pixel size, edges and centre stretch.
        float fit = std::min({1.0f, rect.z / std::max(1.0f, border.x + border.z), rect.w / std::max(1.0f, border.y + border.w)});
        float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
        const float xs[4] = {rect.x, rect.x + border.x * fit, rect.x + rect.z - border.z * fit, rect.x + rect.z};
        const float ys[4] = {rect.y, rect.y + border.y * fit, rect.y + rect.w - border.w * fit, rect.y + rect.w};
        const float us[4] = {uv.x, uv.x + border.x / tw, uv.z - border.z / tw, uv.z};
        const float vs[4] = {uv.y, uv.y + border.y / th, uv.w - border.w / th, uv.w};
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
              emit({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, q.color,
                   Color::Clear(), 1.0f, 0, -1, 0, 0);
        continue;
      }
      float radius = std::min({q.cornerRadius, rect.z * 0.5f, rect.w * 0.5f});
      emit(rect, uv, q.color, Color::Clear(), tex ? 1.0f : 0.0f, std::max(0.0f, radius), radial, 0, q.rotation);
    } else {
      const TextRun2D& t = item.text;
      if (t.text.empty() || t.size <= 0 || t.color.a <= 0) continue;
      std::shared_ptr<const Font> font = t.font ? t.font : Font::Default(t.bold);
      TextLayout layout = Draw2D::PlaceText(t);
      const float k = t.size / Font::kAtlasGlyphSize;
      // Distance-field units per screen pixel: the edge is 128/255 and the
      // field falls by 128/padding per atlas pixel.
      const float perPixel = (128.0f / static_cast<float>(Font::kAtlasPadding)) / 255.0f / k;
      const float smoothing = std::clamp(0.7f * perPixel, 0.01f, 0.25f);
      const bool outline = t.outlineColor.a > 0 && t.outlineWidth > 0;
      const float outlineWidth = outline ? std::min(t.outlineWidth * perPixel, 0.45f) : 0.0f;
      // Glyphs, then the run's inline sprites: they never overlap, and two
      // passes keep each in one batch.
      for (const PlacedGlyph& g : layout.glyphs) {
        if (g.sprite >= 0) continue;
        const Font::AtlasGlyph& a = font->AtlasEntry(g.codepoint);
        if (a.empty) continue;
        use(kUiText, nullptr, &font->Atlas(), item.clip);
        glm::vec4 r{g.rect.x + a.offset.x * k, g.rect.y + a.offset.y * k, a.size.x * k, a.size.y * k};
        emit(r, a.uv, t.color, t.outlineColor, 2.0f, outlineWidth, -1, smoothing, 0);
        ++stats.glyphs;
      }
      for (const PlacedGlyph& g : layout.glyphs) {
        if (g.sprite < 0 || !t.sprites || !t.sprites->Has(g.sprite) || !t.sprites->texture) continue;
        Sprite cell = t.sprites->Cell(g.sprite);
        use(kUiSprite, cell.texture.get(), nullptr, item.clip);
        emit(g.rect, cell.UV(), Color{1, 1, 1, t.color.a}, Color::Clear(), 1.0f, 0, -1, 0, 0);
      }
    }
  }
  flush();
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindVertexArray(0);
}

// ---- the subsystem -------------------------------------------------------------------

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() { Close(); }

bool RenderSystem::Open(const WindowOptions& options) {
  if (IsOpen()) return true;
  auto fail = [&](std::string why) {
    error_ = std::move(why);
    Log::Errorf("renderer: {}", error_);
    Close();
    return false;
  };
  // Touches arrive as touches; no extra synthetic mouse events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The choice is this window's; the next one chooses again.
  if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) return fail(std::string("cannot start video: ") + SDL_GetError());
  sdlVideo_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.msaa > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.msaa > 1 ? options.msaa : 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, options.width), std::max(1, options.height), flags);
  if (!impl_->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) return fail(std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  impl_->contextId = g_nextContext++;
  LiveGpuContexts().push_back(impl_->contextId);
  const char* missing = nullptr;
  if (!gl::Load(&missing)) return fail(std::string("OpenGL ES function missing: ") + missing);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // not every driver can; harmless then
  std::string error;
  if (!impl_->Init(error)) return fail(error);
  Input::SetScreenSize(Width(), Height());
  Log::Infof("renderer: {} ({}), {}x{}", reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)),
             reinterpret_cast<const char*>(gl::GetString(GL_VERSION)), Width(), Height());
  error_.clear();
  return true;
}

void RenderSystem::Close() {
  if (impl_->context) {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->Destroy();
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
  }
  if (impl_->window) {
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
  }
  if (sdlVideo_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
  }
}

bool RenderSystem::IsOpen() const { return impl_->context != nullptr; }

int RenderSystem::Width() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int RenderSystem::Height() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void RenderSystem::SetWindowSize(int width, int height) {
  if (!impl_->window) return;
  SDL_SetWindowSize(impl_->window, std::max(1, width), std::max(1, height));
  Input::SetScreenSize(Width(), Height());
}

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::CurrentOrNull();
  RenderSystem* rs = e ? e->FindSubsystem<RenderSystem>() : nullptr;
  return rs && rs->IsOpen() ? rs : nullptr;
}

void RenderSystem::BeginFrame() {
  if (IsOpen()) PumpEvents();
}

namespace {
std::optional<Key> KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: case SDLK_a: return Key::Left;
    case SDLK_RIGHT: case SDLK_d: return Key::Right;
    case SDLK_UP: case SDLK_w: return Key::Up;
    case SDLK_DOWN: case SDLK_s: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: case SDLK_BACKSPACE: return Key::Back;
    case SDLK_F1: return Key::F1;
    default: return std::nullopt;
  }
}
}  // namespace

void RenderSystem::PumpEvents() {
  SDL_Event ev;
  const glm::vec2 screen(static_cast<float>(Width()), static_cast<float>(Height()));
  int winW = 1, winH = 1;
  SDL_GetWindowSize(impl_->window, &winW, &winH);
  // Mouse positions are in window units; the UI works in drawable pixels.
  const glm::vec2 toPixels(screen.x / static_cast<float>(std::max(winW, 1)), screen.y / static_cast<float>(std::max(winH, 1)));
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: quitRequested_ = true; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Input::SetScreenSize(Width(), Height());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        Input::PushPointer({ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                            glm::vec2(ev.button.x, ev.button.y) * toPixels});
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) break;
        Input::PushPointer({PointerEvent::Type::Move, 0, glm::vec2(ev.motion.x, ev.motion.y) * toPixels});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        PointerEvent::Type type = ev.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                  : ev.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                            : PointerEvent::Type::Move;
        int id = 1 + static_cast<int>(ev.tfinger.fingerId % 1000);
        Input::PushPointer({type, id, glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (ev.key.repeat) break;
        if (auto k = KeyOf(ev.key.keysym.sym)) Input::SetKey(*k, ev.type == SDL_KEYDOWN);
        break;
      default: break;
    }
  }
}

void RenderSystem::DrawFrame() {
  stats_ = {};
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  impl_->ReleaseDeadTextures();
  int w = Width(), h = Height();
  gl::Viewport(0, 0, w, h);
  if (const Camera* camera = Camera::Main()) {
    impl_->DrawScene(*camera, w, h, stats_);
  } else {
    // No camera: an empty background, like a phone's splash colour.
    const RenderSettings& look = RenderSettings::Current();
    gl::ClearColor(look.skyHorizonColor.r, look.skyHorizonColor.g, look.skyHorizonColor.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  impl_->DrawUi(w, h, stats_);
}

void RenderSystem::Render() {
  if (!IsOpen()) return;
  DrawFrame();
  if (present) SDL_GL_SwapWindow(impl_->window);
}

void RenderSystem::Finish() {
  if (IsOpen()) gl::Finish();
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() {
  if (!IsOpen()) return nullptr;
  DrawFrame();
  int w = Width(), h = Height();
  auto image = std::make_shared<Texture>(w, h);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  auto& px = image->Pixels();
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * stride], stride, &px[static_cast<std::size_t>(y) * stride]);
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] = 255;
  }
  return image;
}

bool RenderSystem::Screenshot(const std::string& path) {
  auto image = ReadPixels();
  if (!image) {
    Log::Errorf("screenshot '{}': no picture, the renderer is not open", path);
    return false;
  }
  const auto& px = image->Pixels();
  if (!stbi_write_png(path.c_str(), image->Width(), image->Height(), 4, px.data(), image->Width() * 4)) {
    Log::Errorf("screenshot '{}': cannot write the file", path);
    return false;
  }
  return true;
}

}  // namespace engine
