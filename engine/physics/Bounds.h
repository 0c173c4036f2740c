#pragma once
// An axis-aligned box in world space.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace engine {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size

  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  bool Contains(glm::vec3 p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center);
    glm::vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  // Needs lo <= hi on each axis: a swapped axis gives a negative extent, which Contains can't
  // satisfy.
  static Bounds FromMinMax(glm::vec3 lo, glm::vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

// Whether the segment from `a` to `a + d` meets the box from `lo` to `hi`
// (the slab test, in as many axes as the vectors have). Along an axis the
// segment moves less than `still`, it only asks whether the segment lies
// within the box there.
template <glm::length_t N>
bool SegmentMeetsBox(glm::vec<N, float> a, glm::vec<N, float> d, glm::vec<N, float> lo, glm::vec<N, float> hi,
                     float still) {
  float enter = 0.0f, leave = 1.0f;
  for (glm::length_t i = 0; i < N; ++i) {
    if (std::fabs(d[i]) < still) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace engine
