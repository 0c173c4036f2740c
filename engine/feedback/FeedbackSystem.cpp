/*
 * Plays sequences over unscaled frame time. Start fires the instant steps that are due at once and
 * keeps the sequence in playing_ if it has any length. Each BeginFrame then advances the entries,
 * fires the sounds and rumbles whose time has come, lets Show rebuild the camera offsets and the
 * flash from zero, and drops finished entries.
 */
#include "engine/feedback/FeedbackSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/camera/CameraImpulse.h"
#include "engine/core/Input.h"
#include "engine/render/Draw2D.h"

namespace engine {

namespace {

// A tremble that never repeats within a shake: two waves per axis at
// frequencies that share no short period.
float Wobble(float phase, float a, float b) { return 0.7f * std::sin(phase + a) + 0.3f * std::sin(1.7f * phase + b); }

// Out quickly, back gently: up over the first quarter, down over the rest.
float Punch(float x) {
  // Both halves equal 1 at x = 0.25, so the curve has no jump there; it starts and ends at 0.
  if (x < 0.25f) return std::sin(x / 0.25f * glm::half_pi<float>());
  return 0.5f * (1.0f + std::cos(glm::pi<float>() * (x - 0.25f) / 0.75f));
}

}  // namespace

FeedbackSystem::FeedbackSystem() : output_(std::make_unique<FeedbackOutput>()) {}

void FeedbackSystem::Play(const std::shared_ptr<const FeedbackSequence>& sequence, float intensity) {
  if (!sequence) return;
  Of(Engine::Current()).Start(sequence, intensity);
}

void FeedbackSystem::Start(std::shared_ptr<const FeedbackSequence> sequence, float intensity) {
  if (!sequence) return;
  // Starting a sequence that is already playing restarts it instead of stacking a second run.
  Stop(sequence.get());
  Playing p{std::move(sequence), std::max(0.0f, intensity), 0.0f};
  // Starting the window at -1 lets steps with delay 0 fire now; the first frame's window starts at
  // 0 and leaves them out.
  Fire(p, -1.0f, 0.0f);
  if (p.sequence->Duration() > 0.0f) playing_.push_back(std::move(p));
}

void FeedbackSystem::Stop(const FeedbackSequence* sequence) {
  std::erase_if(playing_, [&](const Playing& p) { return p.sequence.get() == sequence; });
}

void FeedbackSystem::StopAll() { playing_.clear(); }

bool FeedbackSystem::IsPlaying(const FeedbackSequence* sequence) const {
  return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.sequence.get() == sequence; });
}

void FeedbackSystem::SetOutput(std::unique_ptr<FeedbackOutput> output) {
  output_ = output ? std::move(output) : std::make_unique<FeedbackOutput>();
}

void FeedbackSystem::Fire(const Playing& p, float from, float to) {
  for (const FeedbackStep& s : p.sequence->steps) {
    // The window excludes from and includes to, so neighbouring frames never fire a step twice. A
    // delay of 0.05 fires in the frame going from 0.04 to 0.06 and is skipped in the one starting
    // at 0.06.
    if (!s.Instant() || s.delay <= from || s.delay > to) continue;
    if (s.type == FeedbackStepType::Sound) output_->PlaySound(s.sound, std::min(1.0f, s.volume * p.intensity));
    else output_->Rumble(std::min(1.0f, s.strength * p.intensity), s.duration);
  }
}

void FeedbackSystem::BeginFrame() {
  // With nothing playing, a frame still runs while the camera or the flash holds a value, so that
  // Show can clear it.
  if (playing_.empty() && !touchedCamera_ && flash_.a == 0.0f) return;
  const float dt = Engine::Current().time().unscaledDeltaTime;
  // By index and through a copy: an output may start feedback of its own.
  for (std::size_t i = 0; i < playing_.size(); ++i) {
    float before = playing_[i].elapsed;
    playing_[i].elapsed += dt;
    Playing p = playing_[i];
    Fire(p, before, p.elapsed);
  }
  Show();
  // Removal comes after firing, so a sound delayed to the very end of the sequence is still
  // played.
  std::erase_if(playing_, [](const Playing& p) { return p.elapsed >= p.sequence->Duration(); });
}

void FeedbackSystem::Show() {
  glm::vec3 offset(0.0f), tilt(0.0f);
  float zoom = 0.0f;
  Color flash = Color::Clear();
  for (const Playing& p : playing_)
    for (const FeedbackStep& s : p.sequence->steps) {
      if (s.Instant()) continue;
      float u = p.elapsed - s.delay;
      // Steps not yet begun or already over add nothing, which keeps x from 0 up to, but not
      // including, 1.
      if (u < 0.0f || u >= s.duration) continue;
      float x = u / s.duration;
      switch (s.type) {
        case FeedbackStepType::Shake: {
          // Squared fade: halfway through, a quarter of the strength is left.
          float fade = (1.0f - x) * (1.0f - x) * p.intensity;
          float phase = glm::two_pi<float>() * s.frequency * u;
          offset.x += s.amplitude * fade * Wobble(phase, 0.0f, 1.3f);
          offset.y += s.amplitude * fade * Wobble(1.3f * phase, 2.1f, 0.4f);
          tilt.z += s.rotation * fade * Wobble(1.1f * phase, 0.7f, 2.6f);
          tilt.x += 0.5f * s.rotation * fade * Wobble(0.9f * phase, 2.9f, 1.1f);
          break;
        }
        case FeedbackStepType::Zoom: zoom += s.fieldOfView * Punch(x) * p.intensity; break;
        case FeedbackStepType::Flash: {
          float a = std::clamp(s.color.a * (1.0f - x) * (1.0f - x) * p.intensity, 0.0f, 1.0f);
          // Shakes and zooms add up, but flashes do not mix: the one with the strongest cover at
          // this moment wins.
          if (a > flash.a) flash = {s.color.r, s.color.g, s.color.b, a};
          break;
        }
        default: break;
      }
    }

  const bool moves = offset != glm::vec3(0.0f) || tilt != glm::vec3(0.0f) || zoom != 0.0f;
  // When movement ends, touchedCamera_ allows one more write, which sets the offsets back to zero;
  // after that the impulse is left alone.
  if (moves || touchedCamera_) {
    CameraImpulse& impulse = CameraImpulse::Of(Engine::Current());
    impulse.positionOffset = offset;
    impulse.rotationOffset = tilt;
    impulse.fieldOfViewOffset = zoom;
    touchedCamera_ = moves;
  }
  flash_ = flash;
  // The first item of the frame's 2D list: over the scene, under the user
  // interface, which draws later in the frame.
  if (flash_.a > 0.0f) {
    glm::ivec2 screen = Input::ScreenSize();
    Draw2D::Rect({0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)}, flash_);
  }
}

}  // namespace engine
