/*
 * Turns feedback JSON into a checked FeedbackSequence and back. A field holds null, an asset path
 * or an inline object; paths go through the loader registered at the end, and both routes lead to
 * FromJson, which calls ReadStep for each list entry. Along the way c.field is moved to the key
 * being read, so that an error names its exact place. KeysOf drives both directions: which keys a
 * step accepts and which are written out.
 */
#include "engine/feedback/FeedbackSequence.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

namespace {

// The keys each kind of step understands, besides "type" and "delay".
const std::vector<std::string>& KeysOf(FeedbackStepType type) {
  // A new key needs an entry here, a read in ReadStep and a branch in ToJson.
  static const std::vector<std::string> shake{"duration", "amplitude", "rotation", "frequency"};
  static const std::vector<std::string> flash{"duration", "color"};
  static const std::vector<std::string> zoom{"duration", "fieldOfView"};
  static const std::vector<std::string> sound{"sound", "volume"};
  static const std::vector<std::string> haptic{"duration", "strength"};
  switch (type) {
    case FeedbackStepType::Shake: return shake;
    case FeedbackStepType::Flash: return flash;
    case FeedbackStepType::Zoom: return zoom;
    case FeedbackStepType::Sound: return sound;
    case FeedbackStepType::Haptic: return haptic;
  }
  return haptic;
}

bool Knows(FeedbackStepType type, const std::string& key) {
  if (key == "type" || key == "delay") return true;
  const auto& keys = KeysOf(type);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The type is read first because it decides which other keys are allowed, and unknown keys are
// refused before the remaining values are parsed. Optional keys that are left out keep the
// defaults of FeedbackStep.
void ReadStep(FeedbackStep& s, const Json& j, ReadContext& c, const std::string& at) {
  auto field = [&](const std::string& key) { c.field = at + "." + key; };
  if (!j.is_object()) {
    c.field = at;
    c.Fail("expected {\"type\": \"shake\" | \"flash\" | \"zoom\" | \"sound\" | \"haptic\", ...}");
  }
  field("type");
  if (!j.contains("type")) c.Fail("missing (shake, flash, zoom, sound or haptic)");
  FieldCodec<FeedbackStepType>::Read(s.type, j["type"], c);
  // The type is written back to text so that the message below uses the content spelling, such as
  // "shake".
  WriteContext w;
  const std::string typeName = FieldCodec<FeedbackStepType>::Write(s.type, w).get<std::string>();
  for (auto& [key, value] : j.items()) {
    field(key);
    if (!Knows(s.type, key)) c.Fail("unknown key for a " + typeName + " step");
  }
  auto number = [&](const char* key, float& out, float min, float max) {
    if (!j.contains(key)) return;
    field(key);
    FieldCodec<float>::Read(out, j[key], c);
    if (out < min || out > max) c.Fail(fmt::format("must be between {} and {}", min, max));
  };
  number("delay", s.delay, 0.0f, 60.0f);
  // The minimum must stay above zero: FeedbackSystem::Show divides by the duration.
  number("duration", s.duration, 0.001f, 60.0f);
  number("amplitude", s.amplitude, 0.0f, 100.0f);
  number("rotation", s.rotation, 0.0f, 90.0f);
  number("frequency", s.frequency, 0.1f, 200.0f);
  number("fieldOfView", s.fieldOfView, -90.0f, 90.0f);
  number("volume", s.volume, 0.0f, 1.0f);
  number("strength", s.strength, 0.0f, 1.0f);
  if (j.contains("color")) {
    field("color");
    FieldCodec<Color>::Read(s.color, j["color"], c);
  }
  // A sound step has no usable default name, so this key is required, unlike the numbers above.
  if (s.type == FeedbackStepType::Sound) {
    field("sound");
    if (!j.contains("sound") || !j["sound"].is_string() || j["sound"].get<std::string>().empty())
      c.Fail("expected the name of a sound");
    s.sound = j["sound"].get<std::string>();
  }
}

}  // namespace

// Steps overlap, so this is the latest end and not a sum: a shake of 0.35 s and a zoom of 0.4 s
// delayed by 0.05 s give 0.45 s. An empty list, or a single undelayed sound, gives 0.
float FeedbackSequence::Duration() const {
  float end = 0.0f;
  for (const FeedbackStep& s : steps) end = std::max(end, s.End());
  return end;
}

std::shared_ptr<FeedbackSequence> FeedbackSequence::FromJson(const Json& json, ReadContext& c) {
  // Kept as a prefix for nested names and put back before returning. Inside a field called
  // "feedback", a bad colour in the second step is reported at "feedback.steps[1].color".
  const std::string field = c.field;
  const std::string prefix = field.empty() ? "" : field + ".";
  auto sequence = std::make_shared<FeedbackSequence>();
  if (!json.is_object()) c.Fail("expected {\"steps\": [{\"type\": ..., ...}]}");
  for (auto& [key, value] : json.items())
    if (key != "steps") {
      c.field = prefix + key;
      c.Fail("unknown key (expected steps)");
    }
  // A missing list is accepted and gives a sequence without steps.
  if (json.contains("steps")) {
    const Json& list = json["steps"];
    c.field = prefix + "steps";
    if (!list.is_array()) c.Fail("expected a list of steps");
    sequence->steps.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      ReadStep(sequence->steps[i], list[i], c, prefix + "steps[" + std::to_string(i) + "]");
  }
  c.field = field;
  return sequence;
}

Json FeedbackSequence::ToJson() const {
  Json list = Json::array();
  WriteContext w;
  for (const FeedbackStep& s : steps) {
    Json e{{"type", FieldCodec<FeedbackStepType>::Write(s.type, w)}, {"delay", s.delay}};
    // Writing only the keys of the step's own type matters, since ReadStep would refuse any other
    // key when the result is read again.
    for (const std::string& k : KeysOf(s.type)) {
      if (k == "duration") e[k] = s.duration;
      else if (k == "amplitude") e[k] = s.amplitude;
      else if (k == "rotation") e[k] = s.rotation;
      else if (k == "frequency") e[k] = s.frequency;
      else if (k == "color") e[k] = FieldCodec<Color>::Write(s.color, w);
      else if (k == "fieldOfView") e[k] = s.fieldOfView;
      else if (k == "sound") e[k] = s.sound;
      else if (k == "volume") e[k] = s.volume;
      else if (k == "strength") e[k] = s.strength;
    }
    list.push_back(std::move(e));
  }
  return Json{{"steps", std::move(list)}};
}

void FieldCodec<std::shared_ptr<const FeedbackSequence>>::Read(std::shared_ptr<const FeedbackSequence>& v,
                                                               const Json& j, ReadContext& c) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (j.is_string()) {
    try {
      v = Assets::Load<FeedbackSequence>(j.get<std::string>());
    } catch (const ContentError& e) {
      // Reported again through c, so that the message carries the referring field as well as the
      // asset's own error.
      c.Fail("feedback asset '" + j.get<std::string>() + "': " + e.what());
    }
    return;
  }
  v = FeedbackSequence::FromJson(j, c);
}

Json FieldCodec<std::shared_ptr<const FeedbackSequence>>::Write(const std::shared_ptr<const FeedbackSequence>& v,
                                                              WriteContext&) {
  if (!v) return nullptr;
  std::string path = Assets::PathOf(v.get());
  // A sequence with a known asset path is written as that path, any other in full; Read accepts
  // both forms.
  return path.empty() ? v->ToJson() : Json(path);
}

namespace {
// The initialiser runs for its side effect, registering the loader during static initialisation.
// Each asset gets a fresh context with its own path, so field names in errors start at the asset's
// root.
const bool registered = [] {
  Assets::RegisterLoader<FeedbackSequence>([](const Json& json, const std::string& path) {
    ReadContext c;
    c.file = path;
    return FeedbackSequence::FromJson(json, c);
  });
  return true;
}();
}  // namespace

}  // namespace engine
