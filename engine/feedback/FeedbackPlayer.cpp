/*
 * Links a component's fields and events to the current engine's FeedbackSystem, with Describe
 * publishing the fields, Play and Stop by name.
 */
#include "engine/feedback/FeedbackPlayer.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/feedback/FeedbackSystem.h"

namespace engine {

void FeedbackPlayer::Play() { FeedbackSystem::Play(feedback, intensity); }

void FeedbackPlayer::Stop() {
  // Playback is identified by the sequence pointer, so this also ends a run of the same sequence
  // object that something else started.
  if (feedback) FeedbackSystem::Of(Engine::Current()).Stop(feedback.get());
}

void FeedbackPlayer::OnEnable() {
  // Content being checked builds objects too; nothing may shake then.
  if (playOnEnable && Application::IsPlaying()) Play();
}

void FeedbackPlayer::Describe(TypeBuilder<FeedbackPlayer>& t) {
  t.Field("feedback", &FeedbackPlayer::feedback)
      .Field("intensity", &FeedbackPlayer::intensity)
      .Field("playOnEnable", &FeedbackPlayer::playOnEnable)
      .Method("Play", &FeedbackPlayer::Play)
      .Method("Stop", &FeedbackPlayer::Stop);
}

RACER_REGISTER_COMPONENT(FeedbackPlayer);

}  // namespace engine
