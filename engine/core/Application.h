#pragma once
// Build- and run-wide flags.
#include <string>

namespace engine {

class Application {
 public:
  // Development builds log bus messages and keep the save as plain JSON.
  static bool IsDevelopmentBuild();
  // Tests flip it to cover both kinds of build in one binary.
  static void SetDevelopmentBuild(bool dev);
  static void ResetDevelopmentBuild();

  // False only while content is edited or checked (no game logic at creation).
  static bool IsPlaying();
  static void SetPlaying(bool playing);

  static const char* Version();
  static const char* ProductName() { return "racer"; }
};

}  // namespace engine
