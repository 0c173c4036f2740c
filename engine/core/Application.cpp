/*
 * Keeps the run-wide flags in file-local variables that start from build macros; a changed
 * development flag lasts until ResetDevelopmentBuild puts the compiled value back.
 */
#include "engine/core/Application.h"

namespace engine {
namespace {
bool g_dev = RACER_DEV_BUILD;
bool g_playing = true;
}  // namespace

bool Application::IsDevelopmentBuild() { return g_dev; }
void Application::SetDevelopmentBuild(bool dev) { g_dev = dev; }
void Application::ResetDevelopmentBuild() { g_dev = RACER_DEV_BUILD; }
bool Application::IsPlaying() { return g_playing; }
void Application::SetPlaying(bool playing) { g_playing = playing; }
const char* Application::Version() { return RACER_VERSION; }

}  // namespace engine
