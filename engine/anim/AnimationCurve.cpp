/*
 * Builds, edits, evaluates and stores curves made of keys joined by cubic pieces. Every path that
 * changes the keys leaves them sorted by time, without two at the same time, and then recomputes
 * the smooth tangents; evaluation relies on all three. Evaluate first folds the time into the
 * range of the keys, then blends the two keys around it. Curves are read from JSON either in place
 * or as an asset path, and an edit to the keys drops that path, since the curve no longer equals
 * the asset.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace engine {

// Accepts keys in any order, and none at all. Sorting puts equal times next to each other, so
// comparing neighbours finds every duplicate; one left in would make the tangent and blend code
// divide by zero.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  for (std::size_t i = 1; i < keys_.size(); ++i)
    if (keys_[i].time == keys_[i - 1].time)
      throw ArgumentError(fmt::format("two keys at time {}", keys_[i].time), "keys");
  RefreshSmoothTangents();
}

// Equal times give one key, because two would be rejected as duplicates. A single key has the same
// value at all times anyway.
AnimationCurve AnimationCurve::Constant(float startTime, float endTime, float value) {
  if (startTime == endTime) return AnimationCurve({Keyframe(startTime, value, 0, 0)});
  return AnimationCurve({Keyframe(startTime, value, 0, 0), Keyframe(endTime, value, 0, 0)});
}

// Both tangents equal the slope, which makes the cubic a straight line. From (0, 0) to (2, 10) the
// slope is 5. Ends given in reverse work too: the slope comes out the same and the constructor
// sorts the keys. With equal times the end value wins.
AnimationCurve AnimationCurve::Linear(float startTime, float startValue, float endTime, float endValue) {
  if (startTime == endTime) return AnimationCurve({Keyframe(startTime, endValue, 0, 0)});
  float slope = (endValue - startValue) / (endTime - startTime);
  return AnimationCurve({Keyframe(startTime, startValue, slope, slope), Keyframe(endTime, endValue, slope, slope)});
}

// Flat tangents at both ends give a slow start and stop: going from 0 to 10, a quarter of the time
// yields 1.5625 and half of it 5.
AnimationCurve AnimationCurve::EaseInOut(float startTime, float startValue, float endTime, float endValue) {
  if (startTime == endTime) return AnimationCurve({Keyframe(startTime, endValue, 0, 0)});
  return AnimationCurve({Keyframe(startTime, startValue, 0, 0), Keyframe(endTime, endValue, 0, 0)});
}

// Returns the index of the new key, or -1 with the curve unchanged if that time is taken. Adding
// time 1 between keys at 0 and 2 returns 1, and the later key moves to index 2, so indices held by
// callers may shift.
int AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) return -1;
  int index = static_cast<int>(at - keys_.begin());
  keys_.insert(at, key);
  assetPath_.clear();
  // The neighbours' smooth tangents depend on the new key as well, so all are recomputed.
  RefreshSmoothTangents();
  return index;
}

// Later keys move down by one index. Removing the last remaining key is allowed and leaves an
// empty curve, which evaluates to 0.
void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length())
    throw ArgumentOutOfRangeError("Index was out of range. Must be non-negative and less than the size of the collection.",
                                  "index");
  keys_.erase(keys_.begin() + index);
  assetPath_.clear();
  RefreshSmoothTangents();
}

// Must run after every change to the keys. Keys not marked smooth keep the tangents they were
// given. The end keys use the slope to their only neighbour, and a lone key gets 0.
void AnimationCurve::RefreshSmoothTangents() {
  const std::size_t n = keys_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Keyframe& k = keys_[i];
    if (!k.smooth) continue;
    float slope = 0;
    if (n >= 2) {
      if (i == 0) {
        slope = (keys_[1].value - k.value) / (keys_[1].time - k.time);
      } else if (i + 1 == n) {
        slope = (k.value - keys_[i - 1].value) / (k.time - keys_[i - 1].time);
      } else {
        // Inner keys take the plain average of the slopes on both sides. Values 0, 1, 3 at times
        // 0, 1, 2 give slopes 1 and 2, so 1.5 at the middle key; values 0, 3, 1 give 3 and -2, so
        // 0.
        float before = (k.value - keys_[i - 1].value) / (k.time - keys_[i - 1].time);
        float after = (keys_[i + 1].value - k.value) / (keys_[i + 1].time - k.time);
        // A peak, a trough or the edge of a plateau stays flat.
        slope = (before * after <= 0) ? 0.0f : 0.5f * (before + after);
      }
    }
    k.inTangent = k.outTangent = slope;
  }
}

// Needs at least one key. For keys from 0 to 2, time 3.5 becomes 1.5 with Loop and 0.5 with
// PingPong.
float AnimationCurve::WrapTime(float t) const {
  const float start = StartTime(), end = EndTime(), span = end - start;
  // The end itself counts as inside, so a looping curve shows its last key there and not its
  // first.
  if (t >= start && t <= end) return t;
  CurveWrap mode = t < start ? preWrap : postWrap;
  if (span <= 0 || mode == CurveWrap::Clamp) return std::clamp(t, start, end);
  float x = std::fmod(t - start, mode == CurveWrap::Loop ? span : 2 * span);
  // fmod keeps the sign of its input, so times before the start come out negative. Looping over 0
  // to 2, -0.5 becomes 1.5.
  if (x < 0) x += mode == CurveWrap::Loop ? span : 2 * span;
  if (mode == CurveWrap::PingPong && x > span) x = 2 * span - x;
  return start + x;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_[0].value;
  float t = WrapTime(time);
  // Finds the first key strictly later than t. A time exactly on a key thus makes that key the
  // left one with s = 0, which returns its value unchanged; on the last key there is no right one,
  // hence the check for the end.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  if (next == keys_.begin()) return keys_.front().value;
  if (next == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float dt = b.time - a.time;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Weights of the cubic Hermite form. Tangents are in value per unit of time, so they are scaled
  // by dt to fit s, which runs from 0 to 1. On the line from (0, 0) to (2, 10), t = 0.5 gives s =
  // 0.25 and 1.40625 + 1.5625 - 0.46875 = 2.5.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// ---- content ---------------------------------------------------------------

namespace {

// Relies on Fail not returning. The check comes after the conversion because a number that is fine
// in JSON, such as 1e39, can be too large for a float.
float ReadFinite(const Json& j, ReadContext& c, const char* what) {
  if (!j.is_number()) c.Fail(fmt::format("{} must be a number", what));
  float v = j.get<float>();
  if (!std::isfinite(v)) c.Fail(fmt::format("{} must be finite", what));
  return v;
}

std::vector<Keyframe> ReadKeys(const Json& j, ReadContext& c) {
  if (!j.is_array()) c.Fail("expected a list of keys [[time, value], ...]");
  std::vector<Keyframe> keys;
  // The field name is extended while an entry is read, so that errors name the exact key, and put
  // back once all are read.
  const std::string field = c.field;
  for (std::size_t i = 0; i < j.size(); ++i) {
    c.field = field + "[" + std::to_string(i) + "]";
    const Json& k = j[i];
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      c.Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
    float t = ReadFinite(k[0], c, "time");
    float v = ReadFinite(k[1], c, "value");
    if (k.size() == 4)
      keys.emplace_back(t, v, ReadFinite(k[2], c, "inTangent"), ReadFinite(k[3], c, "outTangent"));
    else
      keys.emplace_back(t, v);
    // The constructor would reject duplicates too, but without knowing the position in the file.
    // The bound leaves out the key just added.
    for (std::size_t before = 0; before + 1 < keys.size(); ++before)
      if (keys[before].time == t) c.Fail(fmt::format("a key at time {} is already given as key {}", t, before));
  }
  c.field = field;
  return keys;
}

}  // namespace

AnimationCurve ReadAnimationCurve(const Json& j, ReadContext& c) {
  const std::string field = c.field;
  // The short form is a bare list of keys; the wrap modes keep their defaults.
  if (j.is_array()) {
    c.field = field + ".keys";
    AnimationCurve curve(ReadKeys(j, c));
    c.field = field;
    return curve;
  }
  if (!j.is_object()) c.Fail("expected a curve {\"keys\": [[time, value], ...]} or a curve asset path");
  // Unknown names are refused, so a misspelt setting is not silently ignored.
  for (auto& [key, value] : j.items())
    if (key != "keys" && key != "preWrap" && key != "postWrap") {
      c.field = field + "." + key;
      c.Fail("unknown curve key (expected keys, preWrap, postWrap)");
    }
  AnimationCurve curve;
  if (j.contains("keys")) {
    c.field = field + ".keys";
    // Replaces the whole curve, so it must come before the wrap modes are read or they would be
    // lost.
    curve = AnimationCurve(ReadKeys(j["keys"], c));
  }
  for (const char* wrap : {"preWrap", "postWrap"}) {
    if (!j.contains(wrap)) continue;
    c.field = field + "." + wrap;
    const Json& w = j[wrap];
    if (!w.is_string()) c.Fail("expected \"Clamp\", \"Loop\" or \"PingPong\"");
    FieldCodec<CurveWrap>::Read(std::string(wrap) == "preWrap" ? curve.preWrap : curve.postWrap, w, c);
  }
  c.field = field;
  return curve;
}

namespace {
// The shortest decimal that reads back as the same float, so that saved
// content says 0.8 and not 0.800000011920929.
Json Short(float f) {
  // Going through text turns 0.8f into the double nearest 0.8, not the widened float. Whole values
  // become integers, so 2 is written without a fraction; the limit keeps the cast within range.
  double d = std::strtod(fmt::format("{}", f).c_str(), nullptr);
  if (d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
  return d;
}
}  // namespace

// Smooth keys are written without tangents, since those follow from the neighbours; the others
// store all four numbers. The asset path is not written.
Json WriteAnimationCurve(const AnimationCurve& curve) {
  Json keys = Json::array();
  for (const Keyframe& k : curve.keys()) {
    if (k.smooth) keys.push_back({Short(k.time), Short(k.value)});
    else keys.push_back({Short(k.time), Short(k.value), Short(k.inTangent), Short(k.outTangent)});
  }
  WriteContext w;
  return Json{{"keys", std::move(keys)},
              {"preWrap", FieldCodec<CurveWrap>::Write(curve.preWrap, w)},
              {"postWrap", FieldCodec<CurveWrap>::Write(curve.postWrap, w)}};
}

void FieldCodec<AnimationCurve>::Read(AnimationCurve& v, const Json& j, ReadContext& c) {
  if (j.is_string()) {
    const std::string path = j.get<std::string>();
    std::shared_ptr<const AnimationCurve> asset;
    // Caught and reported again so that the message also names the field that refers to the asset.
    try {
      asset = Assets::Load<AnimationCurve>(path);
    } catch (const ContentError& e) {
      c.Fail("curve asset '" + path + "': " + e.what());
    }
    // A copy, so edits to this curve leave the shared asset alone.
    v = *asset;
    v.SetAssetPath(path);
    return;
  }
  v = ReadAnimationCurve(j, c);
}

namespace {
// The variable exists only so that the loader is registered during static initialisation.
const bool registered = [] {
  Assets::RegisterLoader<AnimationCurve>([](const Json& json, const std::string& path) {
    ReadContext c;
    c.file = path;
    auto curve = std::make_shared<AnimationCurve>(ReadAnimationCurve(json, c));
    curve->SetAssetPath(path);
    return curve;
  });
  return true;
}();
}  // namespace

}  // namespace engine
