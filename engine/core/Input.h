#pragma once
// Player input for the frame: pointer (mouse and touch) events, key state
// and a game controller's stick. The platform layer feeds it from the
// window's events; the headless autopilot feeds it the same way, so both go
// through one path into the UI.
// Positions are in screen pixels, origin at the top left.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace engine {

enum class Key { Left, Right, Up, Down, Space, Enter, Escape, Back, F1, Count };

struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Down;
  int id = 0;  // 0 the mouse, 1.. touches
  glm::vec2 position{0.0f};
};

class Input {
 public:
  static void SetScreenSize(int width, int height);
  static glm::ivec2 ScreenSize();
  // Screen pixels per point, the window's own unit (a browser's CSS pixel, a
  // phone's density-independent point): 2 or 3 on a phone, 1 on a desktop.
  // Sizes a finger must hit are counted in points.
  static void SetPixelsPerPoint(float pixels);
  static float PixelsPerPoint();

  static void PushPointer(const PointerEvent& e);
  static void SetKey(Key key, bool down);
  // Controller buttons that stand for keys (A for Enter, B for Back):
  // GetKey and GetKeyDown read keyboard and controller alike.
  static void SetPadKey(Key key, bool down);
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);  // went down this frame
  // A game controller's steering (left stick and d-pad together): x right,
  // y up, length at most 1; zero without a controller.
  static void SetPadStick(glm::vec2 direction);
  static glm::vec2 PadStick();
  // Events since the end of the last frame, oldest first.
  static const std::vector<PointerEvent>& PointerEvents();
  static std::optional<glm::vec2> PointerPosition(int id);  // while held down
  static void EndFrame();  // the engine calls this after each frame
  static void Reset();
};

}  // namespace engine
