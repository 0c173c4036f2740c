#include "engine/feedback/FeedbackOutput.h"

#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"

namespace engine {

// The player's sound volume, mute and pause apply as to every game sound;
// the haptics setting switches the rumble off.
void FeedbackOutput::PlaySound(const std::string& name, float volume) { Audio::PlayOneShot(name, volume); }
void FeedbackOutput::Rumble(float strength, float seconds) { Haptics::Rumble(strength, seconds); }

}  // namespace engine
