#pragma once
// How the brain moves from one live virtual camera to the next, and per-pair
// exceptions to the default, matched by the cameras' object names ("*" for
// any camera). Content:
//   brain:  "defaultBlend": {"style": "EaseInOut", "duration": 1.0}
//   asset:  {"blends": [{"from": "StartCam", "to": "GameCam", "style": "Linear", "duration": 0.5},
//                       {"from": "*", "to": "EndCam", "style": "Cut"}]}
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

enum class BlendStyle { Cut, Linear, EaseInOut, EaseIn, EaseOut };

template <>
struct EnumNames<BlendStyle> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, BlendStyle> values[] = {{"Cut", BlendStyle::Cut},
                                                                  {"Linear", BlendStyle::Linear},
                                                                  {"EaseInOut", BlendStyle::EaseInOut},
                                                                  {"EaseIn", BlendStyle::EaseIn},
                                                                  {"EaseOut", BlendStyle::EaseOut}};
};

struct CameraBlend {
  BlendStyle style = BlendStyle::EaseInOut;
  float duration = 1.0f;  // seconds of scaled game time

  bool IsCut() const { return style == BlendStyle::Cut || duration <= 0; }
  // Weight of the incoming camera after `elapsed` seconds, 0 to 1.
  float Weight(float elapsed) const;
  friend bool operator==(const CameraBlend&, const CameraBlend&) = default;
};

struct CustomBlend {
  std::string from;  // object name of the outgoing camera, or "*"
  std::string to;    // object name of the incoming camera, or "*"
  CameraBlend blend;
};

class CameraBlendSettings {
 public:
  std::vector<CustomBlend> blends;

  // The exact pair first, then "*" to the incoming camera, then the outgoing
  // camera to "*", then "*" to "*"; null when none matches.
  const CameraBlend* Find(const std::string& from, const std::string& to) const;

  static std::shared_ptr<CameraBlendSettings> FromJson(const Json& json, ReadContext& c);
  Json ToJson() const;
};

template <>
struct FieldCodec<CameraBlend> {
  static constexpr const char* kind = "cameraBlend";
  static void Read(CameraBlend& v, const Json& j, ReadContext& c);
  static Json Write(const CameraBlend& v, WriteContext&);
};

// Inline {"blends": [...]} or the path of a blend settings asset.
template <>
struct FieldCodec<std::shared_ptr<const CameraBlendSettings>> {
  static constexpr const char* kind = "cameraBlends";
  static void Read(std::shared_ptr<const CameraBlendSettings>& v, const Json& j, ReadContext& c);
  static Json Write(const std::shared_ptr<const CameraBlendSettings>& v, WriteContext&);
};

}  // namespace engine
