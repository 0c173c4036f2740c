/*
 * Turns elapsed time into a blend weight, picks the blend for a pair of camera names, and moves
 * both between JSON and memory. A lone blend and the entries of a settings list share one key
 * reader, which leaves absent keys at the values already there. Settings come inline or by asset
 * path, and the registered loader sends asset files through the same FromJson. The read context's
 * field path follows the value being read, so that errors name it, and is put back at the end.
 */
#include "engine/camera/CameraBlend.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CameraBlend::Weight(float elapsed) const {
  if (IsCut()) return 1.0f;
  // IsCut has already taken durations of zero or less, so the division is sound. The clamp holds
  // the weight at 1 once the time is up.
  float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
  switch (style) {
    case BlendStyle::Linear: return t;
    case BlendStyle::EaseIn: return t * t;
    case BlendStyle::EaseOut: return 1 - (1 - t) * (1 - t);
    // A quarter of the way through, Linear gives 0.25, EaseIn 0.0625, EaseOut 0.4375 and this
    // curve 0.15625.
    case BlendStyle::EaseInOut: return t * t * (3 - 2 * t);
    case BlendStyle::Cut: break;
  }
  return 1.0f;
}

// The result points into blends, so it must not be kept across a change to that list. Of two
// entries with the same names, the earlier one wins.
const CameraBlend* CameraBlendSettings::Find(const std::string& from, const std::string& to) const {
  auto find = [&](const std::string& f, const std::string& t) -> const CameraBlend* {
    for (auto& b : blends)
      if (b.from == f && b.to == t) return &b.blend;
    return nullptr;
  };
  if (auto* b = find(from, to)) return b;
  // The incoming camera outranks the outgoing one: going from A to B with entries "*" to B and A
  // to "*", the first is used.
  if (auto* b = find("*", to)) return b;
  if (auto* b = find(from, "*")) return b;
  return find("*", "*");
}

namespace {

// `extra` lists keys the caller reads itself; they are accepted here but not stored. Any other key
// fails, so a misspelt "duration" can't quietly leave the default in force.
void ReadBlendKeys(CameraBlend& v, const Json& j, ReadContext& c, std::initializer_list<const char*> extra) {
  const std::string field = c.field;
  if (!j.is_object()) c.Fail("expected a blend {\"style\": \"EaseInOut\", \"duration\": 1}");
  for (auto& [key, value] : j.items()) {
    bool known = key == "style" || key == "duration";
    for (const char* e : extra) known = known || key == e;
    if (!known) {
      c.field = field + "." + key;
      c.Fail("unknown blend key");
    }
  }
  if (j.contains("style")) {
    c.field = field + ".style";
    if (!j["style"].is_string()) c.Fail("expected one of Cut, Linear, EaseInOut, EaseIn, EaseOut");
    FieldCodec<BlendStyle>::Read(v.style, j["style"], c);
  }
  if (j.contains("duration")) {
    c.field = field + ".duration";
    FieldCodec<float>::Read(v.duration, j["duration"], c);
    // NaN would slip past the < 0 test alone, and an infinite duration would hold the weight at 0.
    // Zero is allowed and acts as a cut.
    if (!std::isfinite(v.duration) || v.duration < 0) c.Fail("a blend lasts zero or more seconds");
  }
  c.field = field;
}

}  // namespace

void FieldCodec<CameraBlend>::Read(CameraBlend& v, const Json& j, ReadContext& c) { ReadBlendKeys(v, j, c, {}); }

Json FieldCodec<CameraBlend>::Write(const CameraBlend& v, WriteContext& w) {
  return Json{{"style", FieldCodec<BlendStyle>::Write(v.style, w)}, {"duration", v.duration}};
}

std::shared_ptr<CameraBlendSettings> CameraBlendSettings::FromJson(const Json& json, ReadContext& c) {
  const std::string field = c.field;
  auto settings = std::make_shared<CameraBlendSettings>();
  // Builds paths such as "customBlends.blends[2].from"; with an empty base, as for a whole asset,
  // there is no leading dot.
  auto at = [&](const std::string& path) { c.field = field.empty() ? path : field + "." + path; };
  if (!json.is_object()) c.Fail("expected {\"blends\": [{\"from\": ..., \"to\": ..., \"style\": ..., \"duration\": ...}]}");
  for (auto& [key, value] : json.items())
    if (key != "blends") {
      at(key);
      c.Fail("unknown key");
    }
  if (json.contains("blends")) {
    const Json& list = json["blends"];
    at("blends");
    if (!list.is_array()) c.Fail("expected a list of blends");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = "blends[" + std::to_string(i) + "]";
      at(path);
      CustomBlend b;
      // This call also checks that the entry is an object, which the lookups of "from" and "to"
      // below depend on.
      ReadBlendKeys(b.blend, list[i], c, {"from", "to"});
      for (const char* end : {"from", "to"}) {
        at(path + "." + end);
        if (!list[i].contains(end) || !list[i][end].is_string() || list[i][end].get<std::string>().empty())
          c.Fail("expected a camera's object name or \"*\"");
        (std::string(end) == "from" ? b.from : b.to) = list[i][end].get<std::string>();
      }
      settings->blends.push_back(std::move(b));
    }
  }
  c.field = field;
  return settings;
}

Json CameraBlendSettings::ToJson() const {
  Json list = Json::array();
  WriteContext w;
  for (auto& b : blends) {
    Json e = FieldCodec<CameraBlend>::Write(b.blend, w);
    e["from"] = b.from;
    e["to"] = b.to;
    list.push_back(std::move(e));
  }
  return Json{{"blends", std::move(list)}};
}

// Null clears the settings, a string loads an asset, and anything else is parsed as inline
// settings.
void FieldCodec<std::shared_ptr<const CameraBlendSettings>>::Read(std::shared_ptr<const CameraBlendSettings>& v,
                                                                const Json& j, ReadContext& c) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (j.is_string()) {
    try {
      v = Assets::Load<CameraBlendSettings>(j.get<std::string>());
    } catch (const ContentError& e) {
      // Failing again through this context reports the field that holds the path together with
      // what went wrong inside the asset.
      c.Fail("blend settings asset '" + j.get<std::string>() + "': " + e.what());
    }
    return;
  }
  v = CameraBlendSettings::FromJson(j, c);
}

Json FieldCodec<std::shared_ptr<const CameraBlendSettings>>::Write(const std::shared_ptr<const CameraBlendSettings>& v,
                                                                 WriteContext&) {
  if (!v) return nullptr;
  // Settings that came from an asset are written back as its path, so they stay a reference; those
  // without a path are written out in full.
  std::string path = Assets::PathOf(v.get());
  return path.empty() ? v->ToJson() : Json(path);
}

namespace {
// The variable exists so that initialising it runs the lambda and registers the loader.
const bool registered = [] {
  Assets::RegisterLoader<CameraBlendSettings>([](const Json& json, const std::string& path) {
    ReadContext c;
    c.file = path;
    return CameraBlendSettings::FromJson(json, c);
  });
  return true;
}();
}  // namespace

}  // namespace engine
