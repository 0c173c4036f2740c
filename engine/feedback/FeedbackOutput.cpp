#include "engine/feedback/FeedbackOutput.h"

namespace engine {

// No sound device or rumble yet: the steps are played and go nowhere.
void FeedbackOutput::PlaySound(const std::string&, float) {}
void FeedbackOutput::Rumble(float, float) {}

}  // namespace engine
