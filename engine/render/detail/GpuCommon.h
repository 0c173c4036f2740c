#pragma once
// What the scene pass and the UI pass share: shader building and the
// textures of one GL context. Private to engine/render.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/detail/Gl.h"

namespace engine::detail {

// A linked program, or 0 with the compiler's message in `error`.
GLuint LinkProgram(const char* vs, const char* fs, std::string& error);

class TextureCache {
 public:
  explicit TextureCache(std::uint64_t contextId = 0) : contextId_(contextId) {}
  std::uint64_t ContextId() const { return contextId_; }

  // Binds the texture's GL copy to the active unit, uploading it first when
  // it is new to this context or its pixels changed.
  GLuint Bind(const Texture& t);
  const Texture& White() const { return *white_; }
  void Init();
  // Deletes the GL copies of textures that died since the last frame.
  void ReleaseDead();
  void Destroy();

 private:
  std::uint64_t contextId_;
  std::shared_ptr<Texture> white_;
  std::vector<GLuint> textures_;  // every texture made in this context
};

}  // namespace engine::detail
