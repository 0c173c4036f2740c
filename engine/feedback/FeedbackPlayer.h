#pragma once
// A feedback sequence placed in a scene or template, for content to play:
// from an inspector-bound event ("Play"), or whenever the object is switched
// on (an effect template that should be felt as well as seen).
//
// Content: {"type": "FeedbackPlayer", "feedback": "feedback/Boost.json", "intensity": 1, "playOnEnable": false}
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/feedback/FeedbackSequence.h"

namespace engine {

class FeedbackPlayer : public Component {
 public:
  std::shared_ptr<const FeedbackSequence> feedback;
  float intensity = 1.0f;
  bool playOnEnable = false;

  void Play();
  void Stop();

  void OnEnable() override;
  static void Describe(TypeBuilder<FeedbackPlayer>& t);
};

}  // namespace engine
