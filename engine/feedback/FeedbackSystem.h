#pragma once
// Plays feedback sequences (FeedbackSequence.h). Any number play at once:
// their shakes and zooms add up on the camera (through CameraImpulse), the
// strongest flash covers the screen under the user interface, and sound and
// haptic steps go to the output once each, at their moment.
//
//   engine::FeedbackSystem::Play(boostFeedback);        // the current engine's
//
// Playing a sequence that is still playing starts it again from the top, so
// a burst of boosts keeps one shake going instead of piling them up; its
// sound and haptic steps do come again, one per play.
//
// Steps advance at the start of every frame by the unscaled frame time; a
// sequence started in the middle of a frame plays its first sound and
// haptic steps at once, and shows from the next frame on.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/feedback/FeedbackOutput.h"
#include "engine/feedback/FeedbackSequence.h"

namespace engine {

class FeedbackSystem final : public EngineSubsystem {
 public:
  FeedbackSystem();
  static FeedbackSystem& Of(Engine& e) { return e.Subsystem<FeedbackSystem>(); }
  // On the current engine; a null sequence plays nothing.
  static void Play(const std::shared_ptr<const FeedbackSequence>& sequence, float intensity = 1.0f);

  // `intensity` scales every step (amplitudes, cover, volume, strength).
  void Start(std::shared_ptr<const FeedbackSequence> sequence, float intensity = 1.0f);
  void Stop(const FeedbackSequence* sequence);
  void StopAll();
  bool IsPlaying(const FeedbackSequence* sequence) const;
  int PlayingCount() const { return static_cast<int>(playing_.size()); }

  // The cover the flashes put on the screen this frame (alpha 0: none).
  Color FlashColor() const { return flash_; }

  FeedbackOutput& Output() { return *output_; }
  void SetOutput(std::unique_ptr<FeedbackOutput> output);

  void BeginFrame() override;

 private:
  struct Playing {
    std::shared_ptr<const FeedbackSequence> sequence;
    float intensity = 1.0f;
    float elapsed = 0.0f;  // seconds since its start
  };
  // Sound and haptic steps whose moment lies in (from, to]; from < 0 takes those at 0.
  void Fire(const Playing& p, float from, float to);
  void Show();

  std::vector<Playing> playing_;
  std::unique_ptr<FeedbackOutput> output_;
  Color flash_ = Color::Clear();
  bool touchedCamera_ = false;
};

}  // namespace engine
