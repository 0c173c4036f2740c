/*
 * Builds the unit primitives as vertices with 16-bit indices. Flat shapes are put together from
 * Quad, round ones from Lathe and Cap, and their triangles all go through Tri, which settles the
 * winding from the vertex normals, so callers may list corners in either direction. The helpers
 * append to one MeshData, and indices count from the start of the whole mesh. Faces that meet at a
 * hard edge have separate vertices, because a vertex holds one normal.
 */
#include "engine/render/detail/Meshes.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine::detail {

namespace {

// Adds a triangle facing away from the primitive (along `outward`). The world
// is left-handed, so a front face, seen from outside, winds clockwise in the
// right-handed sense: fix the order here rather than at every call.
void Tri(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const glm::vec3 &pa = m.vertices[a].position, &pb = m.vertices[b].position, &pc = m.vertices[c].position;
  // The summed normals stand for the outward direction. For the first triangle of Plane the cross
  // product is (0, -1, 0) and the sum (0, 3, 0); the dot product is -3, so the order stays.
  glm::vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
  if (glm::dot(glm::cross(pb - pa, pc - pa), n) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Returns the new vertex's index; the 16-bit cast limits a mesh to 65536 vertices.
std::uint16_t Vert(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

// Corners must run around the outline, since the quad is split along the diagonal from a to c.
void Quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  auto i0 = Vert(m, a, n, {0, 1}), i1 = Vert(m, b, n, {1, 1}), i2 = Vert(m, c, n, {1, 0}), i3 = Vert(m, d, n, {0, 0});
  Tri(m, i0, i1, i2);
  Tri(m, i0, i2, i3);
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = s;
      glm::vec3 u(0.0f), v(0.0f);
      // The two other axes span the face: for axis 1 (y), u lies along z and v along x. Six faces
      // of four vertices make 24.
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      glm::vec3 c = n * h;
      Quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  return m;
}

MeshData Plane() {
  MeshData m;
  Quad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
  return m;
}

MeshData Wedge() {
  MeshData m;
  const float h = 0.5f;
  glm::vec3 b0{-h, -h, -h}, b1{h, -h, -h}, b2{h, -h, h}, b3{-h, -h, h}, t2{h, h, h}, t3{-h, h, h};
  Quad(m, b0, b1, b2, b3, {0, -1, 0});                               // bottom
  Quad(m, b3, b2, t2, t3, {0, 0, 1});                                // back wall at +z
  // The slope climbs from the bottom edge at -z to the top edge at +z, along (0, 1, 1), to which
  // (0, 1, -1) is perpendicular.
  Quad(m, b0, b1, t2, t3, glm::normalize(glm::vec3(0, 1, -1)));      // slope
  for (float s : {-1.0f, 1.0f}) {                                    // side triangles
    glm::vec3 n{s, 0, 0};
    auto a = Vert(m, {s * h, -h, -h}, n, {0, 1}), b = Vert(m, {s * h, -h, h}, n, {1, 1}),
         c = Vert(m, {s * h, h, h}, n, {1, 0});
    Tri(m, a, b, c);
  }
  return m;
}

// A surface of revolution around y from a profile of (radius, y, normal) rings.
struct Ring {
  float radius, y;
  glm::vec2 normal;  // (outward, up)
};

// Sweeps the rings around y and joins neighbours with two triangles per segment. It needs at least
// two rings, as v is divided by their number minus one. The first vertex of a ring is repeated at
// its end so that u can reach 1 at the seam.
void Lathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
  auto base = static_cast<std::uint16_t>(m.vertices.size());
  for (std::size_t r = 0; r < rings.size(); ++r)
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      glm::vec3 dir(std::cos(a), 0, std::sin(a));
      glm::vec3 n = glm::normalize(dir * rings[r].normal.x + glm::vec3(0, rings[r].normal.y, 0));
      Vert(m, dir * rings[r].radius + glm::vec3(0, rings[r].y, 0), n,
           {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
    }
  const int row = segments + 1;
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      auto i0 = static_cast<std::uint16_t>(base + r * row + s), i1 = static_cast<std::uint16_t>(i0 + 1);
      auto i2 = static_cast<std::uint16_t>(i0 + row), i3 = static_cast<std::uint16_t>(i2 + 1);
      // On a pole ring the vertices coincide and one triangle of each pair has no area, so it is
      // left out. The tolerance is there because the cosine of a rounded pi/2 is not exactly 0.
      if (rings[r].radius > 1e-5f) Tri(m, i0, i1, i3);
      if (rings[r + 1].radius > 1e-5f) Tri(m, i0, i3, i2);
    }
}

// A disc of radius 0.5 with vertices of its own, so its normals stay flat beside the round side.
void Cap(MeshData& m, float y, float up, int segments) {
  auto centre = Vert(m, {0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
  auto first = static_cast<std::uint16_t>(m.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
    Vert(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, up, 0}, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s)
    Tri(m, centre, static_cast<std::uint16_t>(first + s), static_cast<std::uint16_t>(first + s + 1));
}

std::vector<Ring> Hemisphere(float centreY, float sign, int steps) {
  std::vector<Ring> rings;
  for (int i = 0; i <= steps; ++i) {
    float phi = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(steps);  // 0 equator .. pi/2 pole
    rings.push_back({0.5f * std::cos(phi), centreY + sign * 0.5f * std::sin(phi), {std::cos(phi), sign * std::sin(phi)}});
  }
  return rings;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveMesh kind) {
  MeshData m;
  switch (kind) {
    case PrimitiveMesh::Box: return Box();
    case PrimitiveMesh::Plane: return Plane();
    case PrimitiveMesh::Wedge: return Wedge();
    case PrimitiveMesh::Sphere: {
      std::vector<Ring> rings;
      const int steps = 7;
      for (int i = 0; i <= steps; ++i) {
        float phi = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(steps);
        rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), {std::cos(phi), std::sin(phi)}});
      }
      Lathe(m, rings, 12);
      return m;
    }
    case PrimitiveMesh::Cylinder: {
      Lathe(m, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, 14);
      Cap(m, 0.5f, 1, 14);
      Cap(m, -0.5f, -1, 14);
      return m;
    }
    case PrimitiveMesh::Capsule: {
      // Height 2 like a standing figure: hemispheres of radius 0.5 at y = +-0.5.
      auto bottom = Hemisphere(-0.5f, -1, 6);
      // Reversed to run from the bottom pole up to its equator; the band between the two equator
      // rings then forms the straight side.
      std::vector<Ring> rings(bottom.rbegin(), bottom.rend());
      auto top = Hemisphere(0.5f, 1, 6);
      rings.insert(rings.end(), top.begin(), top.end());
      Lathe(m, rings, 16);
      return m;
    }
  }
  // Reached with an empty mesh when kind matches no case.
  return m;
}

}  // namespace engine::detail
