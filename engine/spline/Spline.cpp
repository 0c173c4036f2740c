#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {

RACER_REGISTER_COMPONENT(Spline);

namespace {
// Samples per segment of the table: dense enough that the chord between two
// samples strays from the curve by millimetres on track-sized segments.
constexpr int kSamplesPerSegment = 64;
constexpr std::uint32_t kChunk = 16;  // chords per chunk
constexpr std::uint32_t kPart = 4;    // chords per quarter of a chunk
static_assert(kPart * 4 == kChunk);

float BoxGap2(glm::vec3 point, glm::vec3 lo, glm::vec3 hi) {
  const glm::vec3 off = glm::max(glm::max(lo - point, point - hi), glm::vec3(0.0f));
  return glm::dot(off, off);
}

// Centripetal Catmull-Rom (alpha 0.5): passes through every point and makes
// no loops or cusps where points bunch up. One segment, between p1 and p2,
// with its knots worked out once for all the points measured along it.
struct CatmullRom {
  glm::vec3 p0, p1, p2, p3;
  float t0 = 0, t1, t2, t3;

  CatmullRom(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) : p0(a), p1(b), p2(c), p3(d) {
    auto knot = [](glm::vec3 from, glm::vec3 to) { return std::max(std::sqrt(glm::distance(from, to)), 1e-4f); };
    t1 = t0 + knot(p0, p1);
    t2 = t1 + knot(p1, p2);
    t3 = t2 + knot(p2, p3);
  }
  glm::vec3 At(float s) const {
    float t = t1 + (t2 - t1) * s;
    glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
  }
};

// The segment a curve parameter falls in, and the parameter along it.
std::pair<int, float> SegmentAt(const std::vector<glm::vec3>& points, bool closed, float u) {
  const int n = static_cast<int>(points.size());
  const int segments = closed ? n : n - 1;
  int i = std::clamp(static_cast<int>(std::floor(u)), 0, segments - 1);
  return {i, std::clamp(u - static_cast<float>(i), 0.0f, 1.0f)};
}

CatmullRom SegmentOf(const std::vector<glm::vec3>& points, bool closed, int i) {
  const int n = static_cast<int>(points.size());
  auto at = [&](int k) -> glm::vec3 {
    if (closed) return points[static_cast<std::size_t>(((k % n) + n) % n)];
    // Open ends: mirror the neighbour, so the curve leaves the end point
    // heading toward the next one.
    if (k < 0) return 2.0f * points[0] - points[1];
    if (k >= n) return 2.0f * points[static_cast<std::size_t>(n - 1)] - points[static_cast<std::size_t>(n - 2)];
    return points[static_cast<std::size_t>(k)];
  };
  return CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2));
}

}  // namespace

void Spline::SetPoints(std::vector<glm::vec3> points) {
  points_.list = std::move(points);
  ++points_.edits;
  built_ = false;
}

void Spline::SetClosed(bool closed) {
  closed_ = closed;
  built_ = false;
}

glm::vec3 Spline::Curve(float u) const {
  const auto [i, s] = SegmentAt(points_.list, closed_, u);
  return SegmentOf(points_.list, closed_, i).At(s);
}

struct Spline::Measured {
  std::vector<glm::vec3> points;
  bool closed;
  std::shared_ptr<const Tables> tables;
};

std::vector<Spline::Measured>& Spline::Kept() {
  static std::vector<Measured> kept;
  return kept;
}

namespace {
// About two levels' paths (2.5 MB): a race played again, the commonest
// reload, finds its tables; past it the oldest go (the splines using them
// keep theirs).
constexpr std::size_t kKeptSamples = 1u << 17;

// Bit for bit: the same bits measure the same table (-0 and 0 need not).
bool SamePoints(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0);
}
}  // namespace

void Spline::Build() const {
  if (built_ && builtEdits_ == points_.edits && builtClosed_ == closed_) return;
  built_ = true;
  builtEdits_ = points_.edits;
  builtClosed_ = closed_;
  std::vector<Measured>& kept = Kept();
  for (const Measured& m : kept)
    if (m.closed == closed_ && SamePoints(m.points, points_.list)) {
      tables_ = m.tables;
      return;
    }
  tables_ = Measure();
  const std::size_t size = tables_->table.size();
  if (points_.list.size() < 2 || size > kKeptSamples) return;
  std::size_t samples = size;
  for (const Measured& m : kept) samples += m.tables->table.size();
  while (samples > kKeptSamples) {
    samples -= kept.front().tables->table.size();
    kept.erase(kept.begin());
  }
  kept.push_back({points_.list, closed_, tables_});
}

std::shared_ptr<const Spline::Tables> Spline::Measure() const {
  auto tables = std::make_shared<Tables>();
  std::vector<Sample>& table = tables->table;
  const int n = static_cast<int>(points_.list.size());
  if (n < 2) return tables;
  const int segments = closed_ ? n : n - 1;
  table.reserve(static_cast<std::size_t>(segments * kSamplesPerSegment + 1));
  float length = 0;
  glm::vec3 prev = Curve(0);
  table.push_back({prev, 0, 0});
  // Each sample as Curve gives it (a segment's last one is the next
  // segment's start), the segment's knots taken once.
  int segment = -1;
  std::optional<CatmullRom> curve;
  for (int i = 0; i < segments; ++i)
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      float u = static_cast<float>(i) + static_cast<float>(k) / kSamplesPerSegment;
      const auto [at, s] = SegmentAt(points_.list, closed_, u);
      if (at != segment) curve.emplace(SegmentOf(points_.list, closed_, segment = at));
      glm::vec3 p = curve->At(s);
      length += glm::distance(prev, p);
      table.push_back({p, length, u});
      prev = p;
    }
  std::vector<Chunk>& chunks = tables->chunks;
  const auto last = static_cast<std::uint32_t>(table.size() - 1);
  for (std::uint32_t first = 0; first < last; first += kChunk) {
    Chunk c{};
    c.first = first;
    c.last = std::min(first + kChunk, last);
    glm::vec3 lo = table[first].position, hi = lo;
    for (std::uint32_t i = first; i <= c.last; ++i) {
      lo = glm::min(lo, table[i].position);
      hi = glm::max(hi, table[i].position);
    }
    c.center = (lo + hi) * 0.5f;
    // A chord's nearest point is worked out in floats and may stray from
    // the box by a rounding: the box is let out by more than that, so a run
    // is passed over only when it is clearly farther, never when it could tie.
    const glm::vec3 far = glm::max(glm::abs(lo), glm::abs(hi));
    const float slack = 1e-3f + 1e-5f * std::max({far.x, far.y, far.z});
    c.lo = lo - slack;
    c.hi = hi + slack;
    for (std::uint32_t part = 0; part < Chunk::kParts; ++part) {
      const std::uint32_t from = std::min(first + part * kPart, c.last), to = std::min(from + kPart, c.last);
      glm::vec3 plo = table[from].position, phi = plo;
      for (std::uint32_t i = from; i <= to; ++i) {
        plo = glm::min(plo, table[i].position);
        phi = glm::max(phi, table[i].position);
      }
      c.partLo[part] = plo - slack;
      c.partHi[part] = phi + slack;
    }
    for (std::uint32_t i = first; i <= c.last; ++i)
      c.radius = std::max(c.radius, glm::distance(c.center, table[i].position));
    chunks.push_back(c);
  }
  tables->nodes.reserve(chunks.size() * 2);
  BuildNode(*tables, 0, static_cast<std::uint32_t>(chunks.size()));
  return tables;
}

std::uint32_t Spline::BuildNode(Tables& t, std::uint32_t first, std::uint32_t last) {
  const std::vector<Chunk>& chunks = t.chunks;
  const auto index = static_cast<std::uint32_t>(t.nodes.size());
  t.nodes.push_back({});
  glm::vec3 lo = chunks[first].center - chunks[first].radius, hi = chunks[first].center + chunks[first].radius;
  for (std::uint32_t i = first; i < last; ++i) {
    lo = glm::min(lo, chunks[i].center - chunks[i].radius);
    hi = glm::max(hi, chunks[i].center + chunks[i].radius);
  }
  Node n;
  n.center = (lo + hi) * 0.5f;
  n.radius = 0;
  for (std::uint32_t i = first; i < last; ++i)
    n.radius = std::max(n.radius, glm::distance(n.center, chunks[i].center) + chunks[i].radius);
  n.first = first;
  n.last = last;
  if (last - first > 1) {
    const std::uint32_t mid = first + (last - first) / 2;
    n.left = BuildNode(t, first, mid);
    n.right = BuildNode(t, mid, last);
  }
  t.nodes[index] = n;
  return index;
}

void Spline::NearestInNode(const Node& n, glm::vec3 point, float& best2, SplineSample& out, const Seen& seen) const {
  if (n.left == 0) {
    if (n.first == seen.chunk) {
      // Scanning it again from best2 would keep its own first nearest
      // chord exactly when that beats best2: the same answer, bit for bit.
      if (seen.best2 < best2) {
        best2 = seen.best2;
        out.position = seen.at.position;
        out.t = seen.at.t;
      }
      return;
    }
    const Chunk& c = tables_->chunks[n.first];
    if (BoxGap2(point, c.lo, c.hi) > best2) return;
    NearestInChunk(c, point, best2, out);
    return;
  }
  // The nearer half first: its best distance then rules out more of the other.
  const Node* near = &tables_->nodes[n.left];
  const Node* far = &tables_->nodes[n.right];
  float gapNear = glm::distance(point, near->center) - near->radius;
  float gapFar = glm::distance(point, far->center) - far->radius;
  if (gapFar < gapNear) {
    std::swap(near, far);
    std::swap(gapNear, gapFar);
  }
  if (gapNear <= 0 || gapNear * gapNear <= best2) NearestInNode(*near, point, best2, out, seen);
  if (gapFar <= 0 || gapFar * gapFar <= best2) NearestInNode(*far, point, best2, out, seen);
}

float Spline::UAt(float t) const {
  float total = tables_->table.back().length;
  if (total <= 0) return 0;
  float target = t * total;
  auto it = std::lower_bound(tables_->table.begin(), tables_->table.end(), target,
                             [](const Sample& s, float len) { return s.length < len; });
  if (it == tables_->table.begin()) return 0;
  if (it == tables_->table.end()) return tables_->table.back().u;
  const Sample& b = *it;
  const Sample& a = *(it - 1);
  float span = b.length - a.length;
  float f = span > 0 ? (target - a.length) / span : 0;
  return a.u + (b.u - a.u) * f;
}

namespace {
// Anything not finite becomes 0. On a closed curve -0.25 becomes 0.75 and 1 becomes 0; on an open
// one they become 0 and 1.
float Normalise(float t, bool closed) {
  if (!std::isfinite(t)) return 0;
  if (closed) {
    t = t - std::floor(t);
    return t;
  }
  return std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

glm::vec3 Spline::Evaluate(float t) const {
  if (points_.list.empty()) return transform().position();
  if (points_.list.size() == 1) return points_.list[0];
  Build();
  t = Normalise(t, closed_);
  if (closed_ && t == 0) return Curve(0);
  return Curve(UAt(t));
}

glm::vec3 Spline::EvaluateTangent(float t) const {
  if (points_.list.size() < 2) return glm::vec3(0, 0, 1);
  Build();
  t = Normalise(t, closed_);
  float u = UAt(t);
  float maxU = tables_->table.back().u;
  float h = 1e-3f;
  float a = std::max(u - h, 0.0f), b = std::min(u + h, maxU);
  glm::vec3 d = Curve(b) - Curve(a);
  float len = glm::length(d);
  return len > 0 ? d / len : glm::vec3(0, 0, 1);
}

float Spline::Length() const {
  if (points_.list.size() < 2) return 0;
  Build();
  return tables_->table.back().length;
}

void Spline::NearestInChords(std::uint32_t first, std::uint32_t last, glm::vec3 point, float& best2,
                             SplineSample& out) const {
  for (std::uint32_t i = first; i < last; ++i) {
    const Sample& a = tables_->table[i];
    const Sample& b = tables_->table[i + 1];
    glm::vec3 ab = b.position - a.position;
    float len2 = glm::dot(ab, ab);
    float f = len2 > 0 ? std::clamp(glm::dot(point - a.position, ab) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 q = a.position + ab * f;
    glm::vec3 d = point - q;
    float dist2 = glm::dot(d, d);
    if (dist2 < best2) {
      best2 = dist2;
      out.position = q;
      out.t = a.length + (b.length - a.length) * f;
    }
  }
}

void Spline::NearestInChunk(const Chunk& c, glm::vec3 point, float& best2, SplineSample& out) const {
  // The answer of one pass over every chord in order, keeping the first of
  // equals: the nearest quarter is measured first, and its distance then
  // rules out the quarters that are clearly farther (they cannot tie).
  float gap2[Chunk::kParts];
  std::uint32_t nearest = 0;
  for (std::uint32_t part = 0; part < Chunk::kParts; ++part) {
    gap2[part] = BoxGap2(point, c.partLo[part], c.partHi[part]);
    if (gap2[part] < gap2[nearest]) nearest = part;
  }
  auto from = [&](std::uint32_t part) { return std::min(c.first + part * kPart, c.last); };
  float there = std::numeric_limits<float>::max();
  SplineSample at;
  NearestInChords(from(nearest), from(nearest + 1), point, there, at);
  const float bound = std::min(best2, there);
  for (std::uint32_t part = 0; part < Chunk::kParts; ++part) {
    if (part == nearest) {
      // Measured from best2 it would keep its own first nearest chord
      // exactly when that beats best2.
      if (there < best2) {
        best2 = there;
        out.position = at.position;
        out.t = at.t;
      }
    } else if (!(gap2[part] > bound)) {
      NearestInChords(from(part), from(part + 1), point, best2, out);
    }
  }
}

SplineSample Spline::Project(glm::vec3 point) const {
  if (points_.list.size() < 2) {
    glm::vec3 p = Evaluate(0);
    return {p, 0, glm::distance(p, point)};
  }
  Build();
  SplineSample out;
  Nearest(point, std::numeric_limits<float>::max(), out, Seen{});
  return out;
}

SplineSample Spline::Project(glm::vec3 point, float around) const {
  if (points_.list.size() < 2 || !std::isfinite(around)) return Project(point);
  Build();
  if (tables_->chunks.empty()) return Project(point);
  const float target = std::clamp(around, 0.0f, 1.0f) * tables_->table.back().length;
  const auto it = std::lower_bound(tables_->table.begin(), tables_->table.end(), target,
                                   [](const Sample& s, float len) { return s.length < len; });
  const auto sample = static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(it - tables_->table.begin(), 1) - 1);
  const std::size_t chunk = std::min<std::size_t>(sample / kChunk, tables_->chunks.size() - 1);
  Seen seen;
  seen.chunk = static_cast<std::uint32_t>(chunk);
  seen.best2 = std::numeric_limits<float>::max();
  NearestInChunk(tables_->chunks[chunk], point, seen.best2, seen.at);
  // Only a bound, a little looser than the stretch's own distance: the walk
  // below then visits what Project visits up to the nearest chord, in the
  // same order, and keeps the same first of equals, so both give the very
  // same answer; the bound only spares it the runs that are farther.
  const float bound = seen.best2 * (1.0f + 1e-3f) + 1e-4f;
  SplineSample out;
  return Nearest(point, bound, out, seen) ? out : Project(point);
}

bool Spline::Nearest(glm::vec3 point, float best2, SplineSample& out, const Seen& seen) const {
  out = SplineSample{};
  out.position = tables_->table.front().position;
  if (tables_->chunks.empty()) {
    out.distance = glm::distance(out.position, point);
    return true;
  }
  // The nearest chord lies in a node whose sphere comes closer than the
  // best distance found so far; every other node is skipped.
  const float bound = best2;
  NearestInNode(tables_->nodes.front(), point, best2, out, seen);
  float total = tables_->table.back().length;
  out.t = total > 0 ? out.t / total : 0;
  out.distance = std::sqrt(best2);
  return best2 < bound;
}

}  // namespace engine
