#pragma once
// A path placed in a level: a smooth curve (centripetal Catmull-Rom) through
// world-space control points. The curve is measured once into a dense table
// of samples, so t runs by length (t = 0.5 is halfway along) and projecting a
// point costs one pass over the table and allocates nothing.
#include <glm/glm.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

struct SplineSample {
  glm::vec3 position{0.0f};  // the nearest point of the curve
  float t = 0;               // where it lies, 0..1 by length
  float distance = 0;        // from the projected point
};

// Control points and a count of their edits: content and template copies
// write them through the registry, code through SetPoints, and either way the
// curve is measured again at its next use (without comparing every point at
// every projection, which a long track would feel).
struct SplinePoints {
  std::vector<glm::vec3> list;
  std::uint64_t edits = 0;
};

template <>
struct FieldCodec<SplinePoints> {
  static constexpr const char* kind = "list";
  static void Read(SplinePoints& p, const Json& j, ReadContext& c) {
    FieldCodec<std::vector<glm::vec3>>::Read(p.list, j, c);
    ++p.edits;
  }
  static Json Write(const SplinePoints& p, WriteContext& w) { return FieldCodec<std::vector<glm::vec3>>::Write(p.list, w); }
};

class Spline final : public Component {
 public:
  const std::vector<glm::vec3>& points() const { return points_.list; }
  void SetPoints(std::vector<glm::vec3> points);
  // A closed spline joins its last point back to the first.
  bool closed() const { return closed_; }
  void SetClosed(bool closed);

  // A point of the curve, t clamped to 0..1 (wrapped when closed). With no
  // points: the object's position; with one point: that point.
  glm::vec3 Evaluate(float t) const;
  // Unit direction of travel at t.
  glm::vec3 EvaluateTangent(float t) const;
  float Length() const;
  // The nearest point of the whole curve (0..1).
  SplineSample Project(glm::vec3 point) const;
  // The same answer, found sooner when the point lies near `around` (a t from
  // the last projection of a point moving along the curve): the stretch
  // there bounds the search, so far fewer runs are looked at. Any t serves;
  // a poor one costs what Project does.
  SplineSample Project(glm::vec3 point, float around) const;

  // Measured as its level loads: the first projection comes in a race's
  // first steps, where a long track's table would be a hitch.
  void OnCreate() override { Build(); }

  static void Describe(TypeBuilder<Spline>& t) {
    t.Field("points", &Spline::points_).Field("closed", &Spline::closed_);
  }

 private:
  struct Sample {
    glm::vec3 position;
    float length;  // along the curve from the start
    float u;       // curve parameter: segment index + local parameter
  };
  // Runs of samples with a sphere around each, so a projection can skip the
  // runs that cannot hold the nearest point.
  struct Chunk {
    glm::vec3 center;
    float radius;
    std::uint32_t first, last;  // sample indices, chords first..last
    glm::vec3 lo, hi;  // a box round its samples, let out a little: tighter than the sphere along a bend
    // The same boxes round each quarter of it: a point near the path is near
    // one quarter, and the others are passed over unless they come as near.
    static constexpr std::uint32_t kParts = 4;
    glm::vec3 partLo[kParts], partHi[kParts];
  };
  // A tree of spheres over the chunks (each node holds a run of them, its
  // two children the halves), so a projection on a long track looks at a
  // few runs near the point instead of every chunk.
  struct Node {
    glm::vec3 center;
    float radius;
    std::uint32_t first, last;  // chunk indices first..last-1
    std::uint32_t left = 0, right = 0;  // children; 0 for a single chunk (the root is never a child)
  };
  struct Tables {
    std::vector<Sample> table;
    std::vector<Chunk> chunks;
    std::vector<Node> nodes;  // root first
  };
  void Build() const;
  std::shared_ptr<const Tables> Measure() const;
  // Tables measured in this run, by the points they came from, shared by
  // every spline through those points: a level loaded again, or a path
  // placed twice, is not measured again.
  struct Measured;
  static std::vector<Measured>& Kept();
  static std::uint32_t BuildNode(Tables& t, std::uint32_t first, std::uint32_t last);
  // A run already looked at, with its own nearest chord, so a walk that
  // comes to it again takes that answer instead of measuring it twice.
  struct Seen {
    std::uint32_t chunk = ~0u;
    float best2 = 0;
    SplineSample at;
  };
  void NearestInNode(const Node& n, glm::vec3 point, float& best2, SplineSample& out, const Seen& seen) const;
  void NearestInChunk(const Chunk& c, glm::vec3 point, float& best2, SplineSample& out) const;
  void NearestInChords(std::uint32_t first, std::uint32_t last, glm::vec3 point, float& best2, SplineSample& out) const;
  // False when no chord comes nearer than sqrt(best2).
  bool Nearest(glm::vec3 point, float best2, SplineSample& out, const Seen& seen) const;
  glm::vec3 Curve(float u) const;  // by curve parameter
  float UAt(float t) const;

  SplinePoints points_;
  bool closed_ = false;

  mutable std::shared_ptr<const Tables> tables_;
  mutable std::uint64_t builtEdits_ = 0;
  mutable bool builtClosed_ = false;
  mutable bool built_ = false;
};

}  // namespace engine
