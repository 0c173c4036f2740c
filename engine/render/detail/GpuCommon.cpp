/*
 * Compiles and links shader programs, and keeps GL copies of textures for one context. Bind makes
 * or refreshes a copy on demand and notes handle, context and version in the texture itself, while
 * textures_ lists the handles for the final cleanup. Init registers the context id that
 * ReleaseDead checks, so it has to run first. The context must be current for the GL calls made
 * here.
 */
#include "engine/render/detail/GpuCommon.h"

#include <algorithm>

namespace engine::detail {

namespace {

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

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  // Shaders still attached are only marked here; GL frees them together with the program.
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

GLuint TextureCache::Bind(const Texture& t) {
  // A handle from another context means nothing here, so a new one is made. Version 0 then forces
  // the upload below, as a texture's own version starts at 1.
  if (t.gpuContext != contextId_ || t.gpuHandle == 0) {
    GLuint h = 0;
    gl::GenTextures(1, &h);
    textures_.push_back(h);
    t.gpuHandle = h;
    t.gpuContext = contextId_;
    t.gpuVersion = 0;
  }
  gl::BindTexture(GL_TEXTURE_2D, t.gpuHandle);
  if (t.gpuVersion != t.Version()) {
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t.Pixels().data());
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and sample as black.
    GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.gpuVersion = t.Version();
  }
  return t.gpuHandle;
}

void TextureCache::Init() {
  white_ = Texture::Solid(2, 2, Color::White());
  LiveGpuContexts().push_back(contextId_);
}

void TextureCache::ReleaseDead() {
  auto& released = ReleasedGpuHandles();
  // Entries of other live contexts are left for their owners; the rest are overwritten by the last
  // entry, so i stays put to look at the one moved in.
  for (std::size_t i = 0; i < released.size();) {
    bool live = std::find(LiveGpuContexts().begin(), LiveGpuContexts().end(), released[i].first) != LiveGpuContexts().end();
    if (live && released[i].first != contextId_) {
      ++i;
      continue;
    }
    if (live) {
      GLuint h = released[i].second;
      gl::DeleteTextures(1, &h);
      textures_.erase(std::remove(textures_.begin(), textures_.end(), h), textures_.end());
    }
    released[i] = released.back();
    released.pop_back();
  }
}

void TextureCache::Destroy() {
  // Goes first so that a handle posted by the dying texture is still caught by the purge below.
  white_.reset();
  if (!textures_.empty()) gl::DeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  textures_.clear();
  // Handles of this context die with it.
  LiveGpuContexts().erase(std::remove(LiveGpuContexts().begin(), LiveGpuContexts().end(), contextId_),
                          LiveGpuContexts().end());
  auto& released = ReleasedGpuHandles();
  released.erase(std::remove_if(released.begin(), released.end(), [&](auto& r) { return r.first == contextId_; }),
                 released.end());
}

}  // namespace engine::detail
