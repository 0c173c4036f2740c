#include "engine/render/detail/Gl.h"

namespace engine::gl {

#define RACER_GL_DEFINE(type, name) type name = nullptr;
RACER_GL_FUNCTIONS(RACER_GL_DEFINE)
#undef RACER_GL_DEFINE

bool Load(void* (*getProc)(const char* name), const char** missing) {
#define RACER_GL_LOAD(type, name)                                \
  name = reinterpret_cast<type>(getProc("gl" #name));            \
  if (!name) {                                                   \
    *missing = "gl" #name;                                       \
    return false;                                                \
  }
  RACER_GL_FUNCTIONS(RACER_GL_LOAD)
#undef RACER_GL_LOAD
  return true;
}

}  // namespace engine::gl
