#include "engine/render/detail/SceneTarget.h"

namespace engine::detail {

bool SceneTarget::Reserve(int width, int height, std::string& error) {
  if (fbo_ && size_.x >= width && size_.y >= height) return true;
  Destroy();
  size_ = {width, height};
  GLint bound = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl::GenFramebuffers(1, &fbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::GenRenderbuffers(1, &color_);
  gl::BindRenderbuffer(GL_RENDERBUFFER, color_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  gl::GenRenderbuffers(1, &depth_);
  gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "offscreen scene target incomplete (status " + std::to_string(status) + ")";
    Destroy();
    return false;
  }
  return true;
}

void SceneTarget::Destroy() {
  if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
  GLuint buffers[] = {color_, depth_};
  if (color_ || depth_) gl::DeleteRenderbuffers(2, buffers);
  fbo_ = color_ = depth_ = 0;
  size_ = {0, 0};
}

void SceneTarget::BindForDrawing(int width, int height) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::Viewport(0, 0, width, height);
}

void SceneTarget::CopyTo(GLuint window, glm::ivec2 from, glm::ivec2 corner, glm::ivec2 to) const {
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
  gl::BlitFramebuffer(0, 0, from.x, from.y, corner.x, corner.y, corner.x + to.x, corner.y + to.y, GL_COLOR_BUFFER_BIT,
                      from == to ? GL_NEAREST : GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, window);
}

void SceneTarget::CopyFrom(GLuint window, glm::ivec2 corner, glm::ivec2 size) const {
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, window);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  gl::BlitFramebuffer(corner.x, corner.y, corner.x + size.x, corner.y + size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, window);
}

}  // namespace engine::detail
