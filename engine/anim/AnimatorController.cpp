/*
 * Reads an animator controller from JSON, checks it and writes it back. FromJson goes through the
 * sections in an order that lets names be looked up: parameters first, then states, then the links
 * between states, which are stored as indices. Reader keeps the path of the value being read in
 * the ReadContext, so the first mistake ends the read with an error that points at it. Inline
 * controllers and asset files both pass through FromJson; the field codec at the end chooses
 * between them.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>

namespace engine {

// The inverse of ParseProperty: component "Transform", field "localScale" and axis 1 give
// "Transform.localScale.y". Animator also builds its binding keys from this text, so different
// properties must give different strings.
std::string AnimatorTrack::Property() const {
  std::string s = component + "." + field;
  if (axis >= 0) s += std::string(".") + "xyz"[axis];
  return s;
}

// The index is what transitions and the Animator store for a state, so the order of `states` must
// not change once they are linked.
int AnimatorController::FindState(const std::string& name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the vector, so adding a parameter can invalidate it.
const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

// Walks a JSON object with the reader's field path kept up to date.
class Reader {
 public:
  // The caller's path is kept as a prefix: inside a field "controller", the path "states[0].name"
  // is reported as "controller.states[0].name".
  explicit Reader(ReadContext& c) : c_(c), base_(c.field) {}
  // Puts the caller's path back, so that its later errors are not reported under the last value
  // visited here.
  ~Reader() { c_.field = base_; }

  // Replaces the path below the base and does not append to the last one, so callers pass the full
  // path each time.
  void At(const std::string& path) { c_.field = base_.empty() ? path : base_ + "." + path; }
  // Never returns, which the callers count on: they use a looked-up pointer or index right after
  // the check that calls this.
  [[noreturn]] void Fail(const std::string& path, const std::string& what) {
    At(path);
    c_.Fail(what);
  }
  // Refuses unknown keys so that a misspelt one is reported and not silently ignored. It also
  // establishes that `j` is an object, which the key lookups after each call depend on.
  void OnlyKeys(const Json& j, const std::string& path, std::initializer_list<const char*> known) {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto& item : j.items()) {
      const std::string& key = item.key();
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
        Fail(path.empty() ? key : path + "." + key, "unknown key");
    }
  }
  std::string String(const Json& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
  }
  float Number(const Json& j, const std::string& path) {
    // The check is made on the float, so a number such as 1e39, which is finite as a double but
    // too large for a float, is refused too.
    if (!j.is_number() || !std::isfinite(j.get<float>())) Fail(path, "expected a finite number");
    return j.get<float>();
  }
  bool Bool(const Json& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
  }
  const Json& List(const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected a list");
    return j;
  }
  ReadContext& Context() { return c_; }

 private:
  ReadContext& c_;
  std::string base_;
};

std::string Index(const char* list, std::size_t i) { return fmt::format("{}[{}]", list, i); }

void ParseProperty(AnimatorTrack& t, const std::string& text, Reader& r, const std::string& path) {
  // Type.field or Type.field.axis
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // For the last part `dot` is npos, and the huge count that results makes substr take
    // everything up to the end.
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // An empty part, as in "Camera..x" or a text ending in a dot, is refused, and so is an empty
  // text, which splits into one empty part.
  bool ok = (parts.size() == 2 || parts.size() == 3) &&
            std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
  if (ok && parts.size() == 3) {
    const std::string& a = parts[2];
    ok = a == "x" || a == "y" || a == "z";
    // The letters are consecutive, so "y" gives 1 and "z" gives 2.
    if (ok) t.axis = a[0] - 'x';
  }
  if (!ok) r.Fail(path, "expected \"Type.field\" or \"Type.field.x\" (y, z), got '" + text + "'");
  t.component = parts[0];
  t.field = parts[1];
  // Transform tracks are checked here because the Animator's binding treats any field other than
  // localPosition and localScale as the rotation, and indexes a vector with the axis. Other
  // components are looked up only when the track is bound.
  if (t.component == "Transform") {
    if (t.field != "localPosition" && t.field != "localScale" && t.field != "localRotation")
      r.Fail(path, "a Transform track animates localPosition, localScale or localRotation");
    if (t.axis < 0) r.Fail(path, "a Transform track names one axis: \"Transform." + t.field + ".x\"");
  }
}

AnimatorCondition ReadCondition(const Json& j, const AnimatorController& ctl, Reader& r, const std::string& path) {
  r.OnlyKeys(j, path, {"parameter", "is", "greater", "less"});
  if (!j.contains("parameter")) r.Fail(path, "a condition names its \"parameter\"");
  AnimatorCondition c;
  c.parameter = r.String(j["parameter"], path + ".parameter");
  const AnimatorParameter* p = ctl.FindParameter(c.parameter);
  if (!p) r.Fail(path + ".parameter", "no parameter named '" + c.parameter + "'");
  // Counts the keys that are present, not their values, so "is": false is a test like any other.
  int tests = int(j.contains("is")) + int(j.contains("greater")) + int(j.contains("less"));
  if (tests != 1) r.Fail(path, "a condition has exactly one of \"is\", \"greater\", \"less\"");
  if (j.contains("is")) {
    if (p->type == AnimatorParameterType::Float) r.Fail(path + ".is", "'" + c.parameter + "' is a Float: use greater or less");
    c.mode = r.Bool(j["is"], path + ".is") ? AnimatorCondition::Mode::IsSet : AnimatorCondition::Mode::IsClear;
  } else {
    // Exactly one test is present and it is not "is", so without "greater" it must be "less".
    const char* key = j.contains("greater") ? "greater" : "less";
    if (p->type != AnimatorParameterType::Float)
      r.Fail(path + "." + key, "'" + c.parameter + "' is not a Float: use \"is\"");
    c.mode = j.contains("greater") ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
    c.threshold = r.Number(j[key], path + "." + key);
  }
  return c;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& json, ReadContext& c) {
  Reader r(c);
  auto ctl = std::make_shared<AnimatorController>();
  // The JSON is kept as it was read, before anything derived from it, such as durations or
  // undeclared triggers, is added.
  ctl->source_ = json;
  r.OnlyKeys(json, "", {"parameters", "states", "transitions", "defaultState"});

  if (json.contains("parameters")) {
    const Json& list = r.List(json["parameters"], "parameters");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = Index("parameters", i);
      const Json& p = list[i];
      r.OnlyKeys(p, path, {"name", "type", "default"});
      AnimatorParameter param;
      if (!p.contains("name")) r.Fail(path, "a parameter has a \"name\"");
      param.name = r.String(p["name"], path + ".name");
      if (ctl->FindParameter(param.name)) r.Fail(path + ".name", "parameter '" + param.name + "' is declared twice");
      if (p.contains("type")) {
        // The codec reports errors through the context and knows nothing of this reader, so the
        // path has to be set before the call.
        r.At(path + ".type");
        if (!p["type"].is_string()) r.Fail(path + ".type", "expected \"Trigger\", \"Bool\" or \"Float\"");
        FieldCodec<AnimatorParameterType>::Read(param.type, p["type"], r.Context());
      }
      if (p.contains("default")) {
        // Bools and triggers are stored as 1 or 0, the form the Animator compares. A trigger with
        // a true default therefore starts out pending.
        if (param.type == AnimatorParameterType::Float) param.defaultValue = r.Number(p["default"], path + ".default");
        else param.defaultValue = r.Bool(p["default"], path + ".default") ? 1.0f : 0.0f;
      }
      ctl->parameters.push_back(std::move(param));
    }
  }

  // Triggers named by transitions need no declaration of their own.
  if (json.contains("transitions") && json["transitions"].is_array())
    for (const Json& t : json["transitions"])
      if (t.is_object() && t.contains("trigger") && t["trigger"].is_string() &&
          !ctl->FindParameter(t["trigger"].get<std::string>()))
        ctl->parameters.push_back({t["trigger"].get<std::string>(), AnimatorParameterType::Trigger, 0});

  // Collected here and resolved after the loop, since a state may name one that comes later in the
  // list.
  std::vector<std::pair<std::size_t, std::string>> nexts;  // state index, name of the state after it
  if (json.contains("states")) {
    const Json& list = r.List(json["states"], "states");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = Index("states", i);
      const Json& s = list[i];
      r.OnlyKeys(s, path, {"name", "duration", "speed", "loop", "tracks", "next"});
      AnimatorState state;
      if (!s.contains("name")) r.Fail(path, "a state has a \"name\"");
      state.name = r.String(s["name"], path + ".name");
      // "*" stands for any state in a transition's "from", and an empty name would look like the
      // Animator's answer for having no state.
      if (state.name.empty() || state.name == "*") r.Fail(path + ".name", "a state needs a name other than \"*\"");
      if (ctl->FindState(state.name) >= 0) r.Fail(path + ".name", "state '" + state.name + "' is declared twice");
      if (s.contains("speed")) state.speed = r.Number(s["speed"], path + ".speed");
      if (s.contains("loop")) state.loop = r.Bool(s["loop"], path + ".loop");
      if (s.contains("tracks")) {
        const Json& tracks = r.List(s["tracks"], path + ".tracks");
        for (std::size_t k = 0; k < tracks.size(); ++k) {
          std::string tpath = path + "." + Index("tracks", k);
          const Json& tj = tracks[k];
          r.OnlyKeys(tj, tpath, {"target", "property", "curve"});
          AnimatorTrack track;
          if (tj.contains("target")) track.target = r.String(tj["target"], tpath + ".target");
          if (!tj.contains("property")) r.Fail(tpath, "a track names its \"property\"");
          ParseProperty(track, r.String(tj["property"], tpath + ".property"), r, tpath + ".property");
          if (!tj.contains("curve")) r.Fail(tpath, "a track has a \"curve\"");
          r.At(tpath + ".curve");
          FieldCodec<AnimationCurve>::Read(track.curve, tj["curve"], r.Context());
          // Without a "duration" of its own, a state lasts at least until its longest curve ends:
          // curves ending at 0.5 and 1.2 give 1.2.
          state.duration = std::max(state.duration, track.curve.EndTime());
          state.tracks.push_back(std::move(track));
        }
      }
      // Read after the tracks so that it replaces the length taken from the curves, even with a
      // shorter one.
      if (s.contains("duration")) {
        state.duration = r.Number(s["duration"], path + ".duration");
        if (state.duration < 0) r.Fail(path + ".duration", "a duration is not negative");
      }
      // `i` is also the state's index in ctl->states, because each pass of the loop either adds
      // one state or fails.
      if (s.contains("next")) nexts.emplace_back(i, r.String(s["next"], path + ".next"));
      ctl->states.push_back(std::move(state));
    }
  }
  // "next" is shorthand for an unconditional transition at the end of the state. These are added
  // before the written transitions, so the Animator tries them first among the state's own.
  for (auto& [index, name] : nexts) {
    int to = ctl->FindState(name);
    if (to < 0) r.Fail(Index("states", index) + ".next", "no state named '" + name + "'");
    AnimatorTransition t;
    t.from = static_cast<int>(index);
    t.to = to;
    t.atEnd = true;
    ctl->transitions.push_back(std::move(t));
  }

  if (json.contains("defaultState")) {
    std::string name = r.String(json["defaultState"], "defaultState");
    ctl->defaultState = ctl->FindState(name);
    if (ctl->defaultState < 0) r.Fail("defaultState", "no state named '" + name + "'");
  }

  if (json.contains("transitions")) {
    const Json& list = r.List(json["transitions"], "transitions");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = Index("transitions", i);
      const Json& tj = list[i];
      r.OnlyKeys(tj, path, {"from", "to", "trigger", "when", "atEnd", "fade"});
      AnimatorTransition t;
      // A transition without "from" applies in any state, just like one that says "*"; in both
      // cases t.from is left as it was initialised.
      std::string from = tj.contains("from") ? r.String(tj["from"], path + ".from") : "*";
      if (from != "*") {
        t.from = ctl->FindState(from);
        if (t.from < 0) r.Fail(path + ".from", "no state named '" + from + "'");
      }
      if (!tj.contains("to")) r.Fail(path, "a transition names the state it goes \"to\"");
      std::string to = r.String(tj["to"], path + ".to");
      t.to = ctl->FindState(to);
      if (t.to < 0) r.Fail(path + ".to", "no state named '" + to + "'");
      if (tj.contains("trigger")) {
        std::string trigger = r.String(tj["trigger"], path + ".trigger");
        // The lookup cannot come back null: every trigger named in this list was added above
        // unless a parameter of that name existed. What remains to check is that the existing one
        // is a Trigger.
        if (ctl->FindParameter(trigger)->type != AnimatorParameterType::Trigger)
          r.Fail(path + ".trigger", "'" + trigger + "' is not a Trigger parameter");
        t.conditions.push_back({trigger, AnimatorCondition::Mode::IsSet, 0});
      }
      if (tj.contains("when")) {
        // These join the trigger's condition in one list, and the Animator fires the transition
        // only when all of them hold.
        const Json& conds = r.List(tj["when"], path + ".when");
        for (std::size_t k = 0; k < conds.size(); ++k)
          t.conditions.push_back(ReadCondition(conds[k], *ctl, r, path + "." + Index("when", k)));
      }
      if (tj.contains("atEnd")) t.atEnd = r.Bool(tj["atEnd"], path + ".atEnd");
      if (tj.contains("fade")) {
        t.fade = r.Number(tj["fade"], path + ".fade");
        if (t.fade < 0) r.Fail(path + ".fade", "a fade is not negative");
      }
      if (t.conditions.empty() && !t.atEnd)
        r.Fail(path, "a transition needs a trigger, a condition or \"atEnd\"; otherwise it would fire every frame");
      ctl->transitions.push_back(std::move(t));
    }
  }
  return ctl;
}

void FieldCodec<std::shared_ptr<const AnimatorController>>::Read(std::shared_ptr<const AnimatorController>& v,
                                                               const Json& j, ReadContext& c) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (j.is_string()) {
    try {
      // Loading runs FromJson through the loader registered below, which reports errors against
      // the asset file.
      v = Assets::Load<AnimatorController>(j.get<std::string>());
    } catch (const ContentError& e) {
      // Failing again through this context makes the error name the field that refers to the asset
      // as well as the problem inside it.
      c.Fail("controller asset '" + j.get<std::string>() + "': " + e.what());
    }
    return;
  }
  if (!j.is_object()) c.Fail("expected a controller {\"states\": [...]} or a controller asset path");
  // Each read of an inline controller builds a new object, so an Animator that receives it starts
  // over even if the JSON is unchanged.
  v = AnimatorController::FromJson(j, c);
}

Json FieldCodec<std::shared_ptr<const AnimatorController>>::Write(const std::shared_ptr<const AnimatorController>& v,
                                                                WriteContext&) {
  if (!v) return nullptr;
  // A controller that came from an asset is written as its path, which keeps the link; one without
  // a path is written out in full.
  std::string path = Assets::PathOf(v.get());
  if (!path.empty()) return path;
  return v->Source();
}

namespace {
// The variable exists for its initialiser, which registers the loader during static
// initialisation, before content is read in main.
const bool registered = [] {
  Assets::RegisterLoader<AnimatorController>([](const Json& json, const std::string& path) {
    // A context of its own makes errors name the asset file and a path within it, not the place
    // that refers to it.
    ReadContext c;
    c.file = path;
    return AnimatorController::FromJson(json, c);
  });
  return true;
}();
}  // namespace

}  // namespace engine
