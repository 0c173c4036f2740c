#include "engine/core/Registry.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

void ReadContext::RunFixups() {
  auto list = std::move(fixups);
  fixups.clear();
  for (auto& f : list) f();
}

void FieldCodec<glm::quat>::Read(glm::quat& v, const Json& j, ReadContext& c) {
  if (j.is_array() && j.size() == 4) {
    float q[4];
    ReadFloats<4>(q, j, c, "[x, y, z, w]");
    v = glm::quat(q[3], q[0], q[1], q[2]);
    return;
  }
  glm::vec3 e;
  ReadFloats<3>(&e[0], j, c, "Euler angles [x, y, z] in degrees");
  v = EulerDegrees(e);
}
Json FieldCodec<glm::quat>::Write(const glm::quat& v, WriteContext&) {
  glm::vec3 e = ToEulerDegrees(v);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(Color& v, const Json& j, ReadContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        char* end = nullptr;
        unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
        if (end && *end == 0) {
          if (s.size() == 7) x = (x << 8) | 0xFF;
          v = {((x >> 24) & 0xFF) / 255.0f, ((x >> 16) & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f,
               (x & 0xFF) / 255.0f};
          return;
        }
      }
    }
    c.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  if (j.is_array() && j.size() == 3) {
    float f[3];
    ReadFloats<3>(f, j, c, "[r, g, b]");
    v = {f[0], f[1], f[2], 1};
    return;
  }
  float f[4];
  ReadFloats<4>(f, j, c, "a colour [r, g, b, a]");
  v = {f[0], f[1], f[2], f[3]};
}
Json FieldCodec<Color>::Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

std::string ObjectIdString(const GameObject* o, WriteContext& w) {
  if (w.idOf) return w.idOf(o);
  return o ? o->Path() : std::string();
}
}  // namespace engine
