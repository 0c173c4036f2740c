#pragma once
// A feedback sequence: the punctuation of one moment of play, made in
// content as a list of timed steps that the feedback system plays together.
//
//   shake   the camera trembles, strongest at the start and fading out
//   flash   the screen is washed with a colour that fades out
//   zoom    the field of view punches out (or in, negative) and settles back
//   sound   a named sound is played once
//   haptic  the device rumbles once, where it can
//
// Content (feedback/*.json, or inline where a component names one):
//   {"steps": [
//     {"type": "shake", "duration": 0.35, "amplitude": 0.25, "rotation": 1.2, "frequency": 24},
//     {"type": "flash", "duration": 0.2, "color": "#ffffff66"},
//     {"type": "zoom", "delay": 0.05, "duration": 0.4, "fieldOfView": 7},
//     {"type": "sound", "sound": "boost", "volume": 0.9},
//     {"type": "haptic", "duration": 0.12, "strength": 0.6}]}
// Every step may wait `delay` seconds after the sequence starts. Times are
// seconds of unscaled time: feedback belongs to the moment it marks, and a
// pause must not hold a half-played flash over the pause screen.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Registry.h"

namespace engine {

enum class FeedbackStepType { Shake, Flash, Zoom, Sound, Haptic };

template <>
struct EnumNames<FeedbackStepType> {
  static constexpr bool defined = true;
  static constexpr std::pair<const char*, FeedbackStepType> values[] = {{"shake", FeedbackStepType::Shake},
                                                                        {"flash", FeedbackStepType::Flash},
                                                                        {"zoom", FeedbackStepType::Zoom},
                                                                        {"sound", FeedbackStepType::Sound},
                                                                        {"haptic", FeedbackStepType::Haptic}};
};

struct FeedbackStep {
  FeedbackStepType type = FeedbackStepType::Shake;
  float delay = 0.0f;     // seconds after the sequence starts
  float duration = 0.3f;  // seconds; sound steps take no time
  // shake
  float amplitude = 0.2f;  // scene units the camera moves at the start
  float rotation = 0.0f;   // degrees the camera tips at the start
  float frequency = 22.0f; // trembles per second
  // flash
  Color color{1, 1, 1, 0.5f};  // alpha: the strongest cover, at the start
  // zoom
  float fieldOfView = 6.0f;  // degrees added at the peak
  // sound
  std::string sound;
  float volume = 1.0f;  // 0..1
  // haptic
  float strength = 0.5f;  // 0..1

  bool Instant() const { return type == FeedbackStepType::Sound || type == FeedbackStepType::Haptic; }
  // When the step stops contributing, from the sequence's start.
  float End() const { return delay + (type == FeedbackStepType::Sound ? 0.0f : duration); }
};

class FeedbackSequence {
 public:
  std::vector<FeedbackStep> steps;

  // From its start until its last step is over.
  float Duration() const;

  // Errors name `c`'s file and the step and key at fault.
  static std::shared_ptr<FeedbackSequence> FromJson(const Json& json, ReadContext& c);
  Json ToJson() const;
};

// Inline {"steps": [...]} or the path of a feedback asset; null for none.
template <>
struct FieldCodec<std::shared_ptr<const FeedbackSequence>> {
  static constexpr const char* kind = "feedback";
  static void Read(std::shared_ptr<const FeedbackSequence>& v, const Json& j, ReadContext& c);
  static Json Write(const std::shared_ptr<const FeedbackSequence>& v, WriteContext&);
};

}  // namespace engine
