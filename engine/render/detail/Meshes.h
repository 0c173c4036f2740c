#pragma once
// Geometry of the unit primitives (see MeshRenderer), built once per context.
#include <glm/glm.hpp>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine::detail {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles, front faces counter-clockwise on screen
};

MeshData BuildPrimitive(PrimitiveMesh kind);

}  // namespace engine::detail
