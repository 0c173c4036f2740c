/*
 * Turns a collider and its object's world transform into a scaled, placed shape and answers
 * geometric questions about it. GeometryOf joins the sizes from DimsOf and the offset from
 * ScaledCenterOf with the object's pose; ClosestPoint and BoundsOf work on that result, while
 * Volume and InnerRadius need only the sizes. The physics world builds its Bullet shapes from the
 * same sizes, so queries and simulation agree.
 */
#include "engine/physics/detail/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Zero-sized shapes would give Bullet a degenerate shape; keep a sliver.
constexpr float kMinSize = 1e-4f;

glm::vec3 CenterOf(const Collider& c) {
  switch (c.shape()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
  }
  return glm::vec3(0.0f);
}

glm::vec3 AxisVector(int axis) {
  glm::vec3 v(0.0f);
  v[std::clamp(axis, 0, 2)] = 1;
  return v;
}
}  // namespace

ShapeDims DimsOf(const Collider& c, glm::vec3 scale) {
  // Mirrored objects have negative scale; sizes use its magnitude.
  glm::vec3 s = glm::abs(scale);
  ShapeDims d;
  d.kind = c.shape();
  switch (d.kind) {
    case ColliderShape::Box: {
      glm::vec3 size = glm::abs(static_cast<const BoxCollider&>(c).size()) * s;
      d.half = glm::max(size * 0.5f, glm::vec3(kMinSize));
      break;
    }
    case ColliderShape::Sphere:
      d.radius = std::max(std::abs(static_cast<const SphereCollider&>(c).radius()) * std::max({s.x, s.y, s.z}), kMinSize);
      break;
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      d.axis = std::clamp(cap.direction(), 0, 2);
      float along = s[d.axis];
      // The remainder picks the two other axes: for axis 2 these are 0 and 1. The larger scale
      // wins, so the cross-section stays round.
      float across = std::max(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
      d.radius = std::max(std::abs(cap.radius()) * across, kMinSize);
      float height = std::abs(cap.height()) * along;
      // The height includes the caps: height 2 and radius 0.5 at scale 1 leave 1 - 0.5 = 0.5. A
      // height below the diameter gives 0, which makes a sphere.
      d.halfSegment = std::max(height * 0.5f - d.radius, 0.0f);
      break;
    }
  }
  return d;
}

// The sign of the scale is kept here, unlike in DimsOf, so mirroring an object also mirrors the
// offset.
glm::vec3 ScaledCenterOf(const Collider& c, glm::vec3 scale) { return CenterOf(c) * scale; }

ShapeGeometry GeometryOf(const Collider& c) {
  const Transform& t = c.transform();
  glm::vec3 scale = t.lossyScale();
  ShapeGeometry g;
  g.dims = DimsOf(c, scale);
  g.rotation = t.rotation();
  g.center = t.position() + g.rotation * ScaledCenterOf(c, scale);
  return g;
}

glm::vec3 ClosestPoint(const ShapeGeometry& g, glm::vec3 p) {
  glm::vec3 local = glm::inverse(g.rotation) * (p - g.center);
  glm::vec3 q;
  switch (g.dims.kind) {
    case ColliderShape::Box:
      q = glm::clamp(local, -g.dims.half, g.dims.half);
      break;
    case ColliderShape::Sphere: {
      float len = glm::length(local);
      // A zero length takes the first branch, because DimsOf keeps the radius above zero, so
      // nothing is divided by it.
      q = len <= g.dims.radius ? local : local * (g.dims.radius / len);
      break;
    }
    case ColliderShape::Capsule: {
      glm::vec3 axis = AxisVector(g.dims.axis);
      float along = std::clamp(glm::dot(local, axis), -g.dims.halfSegment, g.dims.halfSegment);
      glm::vec3 onSegment = axis * along;
      glm::vec3 off = local - onSegment;
      float len = glm::length(off);
      q = len <= g.dims.radius ? local : onSegment + off * (g.dims.radius / len);
      break;
    }
    default:
      q = local;
  }
  return g.center + g.rotation * q;
}

Bounds BoundsOf(const ShapeGeometry& g) {
  glm::mat3 r = glm::mat3_cast(g.rotation);
  glm::vec3 ext;
  switch (g.dims.kind) {
    case ColliderShape::Box: {
      // Absolute rotation columns add up each box axis's reach along the world axes. A unit cube
      // turned 45 degrees about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x.
      glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
      ext = a * g.dims.half;
      break;
    }
    case ColliderShape::Sphere:
      ext = glm::vec3(g.dims.radius);
      break;
    case ColliderShape::Capsule: {
      glm::vec3 axis = r * AxisVector(g.dims.axis);
      ext = glm::abs(axis) * g.dims.halfSegment + glm::vec3(g.dims.radius);
      break;
    }
    default:
      ext = glm::vec3(0.0f);
  }
  return {g.center, ext};
}

float Volume(const ShapeDims& d) {
  constexpr float kPi = 3.14159265f;
  switch (d.kind) {
    case ColliderShape::Box: return 8 * d.half.x * d.half.y * d.half.z;
    case ColliderShape::Sphere: return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    case ColliderShape::Capsule:
      return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius + kPi * d.radius * d.radius * 2 * d.halfSegment;
  }
  return 0;
}

// Radius of the largest sphere that fits inside at the shape's centre. The world derives the probe
// that sweeps continuous bodies from it.
float InnerRadius(const ShapeDims& d) {
  switch (d.kind) {
    case ColliderShape::Box: return std::min({d.half.x, d.half.y, d.half.z});
    case ColliderShape::Sphere:
    case ColliderShape::Capsule: return d.radius;
  }
  return 0;
}

}  // namespace engine
