#pragma once
// World-space shapes of colliders, worked out from their transforms; used for
// the Bullet shapes, bounds, closest points and overlap tests.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"

namespace engine {

// Size of a shape after scaling, in its own frame.
struct ShapeDims {
  ColliderShape kind = ColliderShape::Box;
  glm::vec3 half{0.5f};    // box half extents
  float radius = 0;        // sphere, capsule
  float halfSegment = 0;   // capsule: half the distance between the cap centres
  int axis = 1;            // capsule axis
  friend bool operator==(const ShapeDims&, const ShapeDims&) = default;
};

struct ShapeGeometry {
  ShapeDims dims;
  glm::vec3 center{0.0f};  // world
  glm::quat rotation{1, 0, 0, 0};
};

// Dimensions for a collider under a world scale.
ShapeDims DimsOf(const Collider& c, glm::vec3 lossyScale);
// Local offset of the shape's centre, scaled (before the object's rotation).
glm::vec3 ScaledCenterOf(const Collider& c, glm::vec3 lossyScale);
ShapeGeometry GeometryOf(const Collider& c);
glm::vec3 ClosestPoint(const ShapeGeometry& g, glm::vec3 p);
Bounds BoundsOf(const ShapeGeometry& g);
float Volume(const ShapeDims& d);
// Radius of the largest sphere inside the shape (continuous collision).
float InnerRadius(const ShapeDims& d);

}  // namespace engine
