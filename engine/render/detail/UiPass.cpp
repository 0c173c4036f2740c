#include "engine/render/detail/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Draw2D.h"
#include "engine/render/Font.h"
#include "engine/render/detail/Shaders.h"

namespace engine::detail {

namespace {
// Floats per vertex: position 2, uv 2, two colours of 4, shape 4 and params 4. Init's attribute
// sizes and the order of the insert in Draw must add up to the same 20.
constexpr int kUiFloats = 20;
// 16000 quads use vertices 0 to 63999, which stays below the 65536 that a 16-bit index can
// address.
constexpr int kMaxUiQuads = 16000;  // per flush: 4 vertices each fit 16-bit indices
}  // namespace

// Needs a current GL context. Returns false as soon as one program fails to link, before any
// buffer is made; programs linked by then stay in the array until Destroy.
bool UiPass::Init(std::string& error) {
  const char* uiDefines[kUiKinds] = {"UI_SHAPE", "UI_SPRITE", "UI_TEXT", "UI_RADIAL"};
  for (int k = 0; k < kUiKinds; ++k) {
    std::string fs = std::string("#version 300 es\n#define ") + uiDefines[k] + " 1\n" + kUiFS;
    UiProgram& p = ui[static_cast<std::size_t>(k)];
    p.id = LinkProgram(kUiVS, fs.c_str(), error);
    if (!p.id) return false;
    // A program that doesn't use a sampler reports location -1, and GL ignores uniform writes to
    // -1, so Draw can set all three without checking the kind.
    p.screen = gl::GetUniformLocation(p.id, "uScreen");
    p.tex = gl::GetUniformLocation(p.id, "uTex");
    p.glyphs = gl::GetUniformLocation(p.id, "uGlyphs");
  }
  gl::GenVertexArrays(1, &uiVao);
  gl::BindVertexArray(uiVao);
  gl::GenBuffers(1, &uiVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const GLsizei ustride = kUiFloats * sizeof(float);
  const int sizes[] = {2, 2, 4, 4, 4, 4};
  int offset = 0;
  for (int a = 0; a < 6; ++a) {
    gl::EnableVertexAttribArray(static_cast<GLuint>(a));
    // Records the vertex buffer bound at this moment in the vertex array, so uiVbo must already be
    // bound. Offsets are counted in floats, hence the times 4: the third attribute starts at float
    // 4, byte 16.
    gl::VertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, ustride,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset * 4)));
    offset += sizes[a];
  }
  std::vector<std::uint16_t> quadIndices;
  quadIndices.reserve(kMaxUiQuads * 6);
  for (int q = 0; q < kMaxUiQuads; ++q) {
    auto b = static_cast<std::uint16_t>(q * 4);
    // Two triangles share the diagonal from corner 0 to corner 2; quad 1 becomes 4, 5, 6, 4, 6, 7.
    // The pattern never changes, so it is uploaded once and each flush draws a prefix of it.
    quadIndices.insert(quadIndices.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                                           static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
  }
  gl::GenBuffers(1, &uiIbo);
  // The element buffer binding belongs to the bound vertex array, so this must come before the
  // array is unbound.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 2), quadIndices.data(),
                 GL_STATIC_DRAW);
  gl::BindVertexArray(0);
  return true;
}

// GL skips zero names, so this also works after an Init that stopped early. The final assignment
// puts every member back to its initial state.
void UiPass::Destroy() {
  GLuint buffers[] = {uiVbo, uiIbo};
  gl::DeleteBuffers(2, buffers);
  gl::DeleteVertexArrays(1, &uiVao);
  for (auto& p : ui)
    if (p.id) gl::DeleteProgram(p.id);
  *this = UiPass();
}

bool UiPass::Build(int width, int height, glm::ivec2 corner, RenderStats& stats) {
  current = 1 - current;
  Picture& pic = pictures[static_cast<std::size_t>(current)];
  pic.viewport = {corner.x, corner.y, width, height};
  pic.verts.clear();
  pic.batches.clear();
  pic.quads = pic.glyphs = 0;
  pic.covered = {0, 0};
  std::vector<float>& uiVerts = pic.verts;
  const auto& items = Draw2D::Items();
  std::size_t batchStart = 0;
  // Sprites and glyphs sample different units, so a label of text and
  // inline flags stays one batch.
  const Texture* batchTexture = nullptr;
  const Texture* batchGlyphs = nullptr;
  Clip2D batchClip;
  int batchKind = -1;
  auto flush = [&] {
    if (uiVerts.size() == batchStart) return;
    Batch batch{batchKind, batchTexture, batchTexture ? batchTexture->Version() : 0, batchGlyphs,
                batchGlyphs ? batchGlyphs->Version() : 0, batchClip.enabled, glm::ivec4(0), batchStart,
                uiVerts.size() - batchStart};
    if (batchClip.enabled) {
      glm::vec4 r = batchClip.rect;
      // Scissor boxes are in window pixels, not the viewport's.
      batch.scissor = {corner.x + static_cast<GLint>(r.x), corner.y + static_cast<GLint>(static_cast<float>(height) - r.y - r.w),
                       static_cast<GLsizei>(std::max(0.0f, r.z)), static_cast<GLsizei>(std::max(0.0f, r.w))};
    }
    pic.batches.push_back(batch);
    batchStart = uiVerts.size();
  };
  // Plain shapes sample nothing, so they join whatever batch is open.
  auto use = [&](int kind, const Texture* tex, const Texture* glyphs, const Clip2D& clip) {
    bool clipChanged = clip.enabled != batchClip.enabled || (clip.enabled && clip.rect != batchClip.rect);
    bool texChanged = (tex && batchTexture && tex != batchTexture) || (glyphs && batchGlyphs && glyphs != batchGlyphs);
    if (kind != batchKind || clipChanged || texChanged || (uiVerts.size() - batchStart) / (kUiFloats * 4) >= kMaxUiQuads) {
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
    ++pic.quads;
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
      if (!tex && radial < 0 && !item.clip.enabled && q.rotation == 0 && radius <= 0 && q.color.a >= 1.0f &&
          rect.x <= 0 && rect.x + rect.z >= static_cast<float>(width)) {
        // A row short of the edge, so a panel's rounded edge row is never
        // taken for covered.
        const float h = static_cast<float>(height);
        if (rect.y + rect.w >= h) pic.covered.x = std::max(pic.covered.x, static_cast<int>(std::floor(h - std::max(rect.y, 0.0f))) - 1);
        if (rect.y <= 0) pic.covered.y = std::max(pic.covered.y, static_cast<int>(std::floor(std::min(rect.y + rect.w, h))) - 1);
      }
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
        ++pic.glyphs;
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
  stats.quads2D += pic.quads;
  stats.glyphs += pic.glyphs;
  const Picture& before = pictures[static_cast<std::size_t>(1 - current)];
  const bool same = !forgotten && pic.viewport == before.viewport && pic.batches == before.batches &&
                    pic.verts.size() == before.verts.size() &&
                    (pic.verts.empty() || std::memcmp(pic.verts.data(), before.verts.data(), pic.verts.size() * sizeof(float)) == 0);
  forgotten = false;
  return same;
}

void UiPass::Submit(RenderStats& stats, TextureCache& textures) {
  const Picture& pic = pictures[static_cast<std::size_t>(current)];
  if (pic.batches.empty()) return;
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& p : ui) {
    gl::UseProgram(p.id);
    gl::Uniform2f(p.screen, static_cast<float>(pic.viewport.z), static_cast<float>(pic.viewport.w));
    gl::Uniform1i(p.tex, 0);
    gl::Uniform1i(p.glyphs, 1);
  }
  gl::BindVertexArray(uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  for (const Batch& b : pic.batches) {
    gl::UseProgram(ui[static_cast<std::size_t>(b.kind)].id);
    gl::ActiveTexture(GL_TEXTURE1);
    textures.Bind(b.glyphs ? *b.glyphs : textures.White());
    gl::ActiveTexture(GL_TEXTURE0);
    textures.Bind(b.texture ? *b.texture : textures.White());
    if (b.clip) {
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(b.scissor.x, b.scissor.y, b.scissor.z, b.scissor.w);
    } else {
      gl::Disable(GL_SCISSOR_TEST);
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.floats * sizeof(float)), pic.verts.data() + b.firstFloat,
                   GL_STREAM_DRAW);
    auto quads = static_cast<GLsizei>(b.floats / (kUiFloats * 4));
    gl::DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawCalls;
    stats.triangles += quads * 2;
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::BindVertexArray(0);
}

}  // namespace engine::detail
