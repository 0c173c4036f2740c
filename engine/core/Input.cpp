#include "engine/core/Input.h"

#include <array>
#include <map>

namespace engine {
namespace {
struct State {
  glm::ivec2 screen{540, 960};
  float pixelsPerPoint = 1.0f;
  std::vector<PointerEvent> events;
  std::map<int, glm::vec2> held;
  std::array<bool, static_cast<std::size_t>(Key::Count)> keys{};
  // Kept apart from keys so that releasing a controller button does not release the same key on
  // the keyboard.
  std::array<bool, static_cast<std::size_t>(Key::Count)> padKeys{};
  glm::vec2 stick{0.0f};
  std::array<bool, static_cast<std::size_t>(Key::Count)> pressed{};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Input::SetScreenSize(int width, int height) { S().screen = {width, height}; }
glm::ivec2 Input::ScreenSize() { return S().screen; }
void Input::SetPixelsPerPoint(float pixels) { S().pixelsPerPoint = pixels > 0.0f ? pixels : 1.0f; }
float Input::PixelsPerPoint() { return S().pixelsPerPoint; }

void Input::PushPointer(const PointerEvent& e) {
  State& s = S();
  s.events.push_back(e);
  // A Move updates held only after a Down, so a hovering mouse has no PointerPosition.
  if (e.type == PointerEvent::Type::Up) s.held.erase(e.id);
  else if (e.type == PointerEvent::Type::Down || s.held.count(e.id)) s.held[e.id] = e.position;
}

void Input::SetKey(Key key, bool down) {
  auto i = static_cast<std::size_t>(key);
  // Must run before keys changes: GetKey still gives the old state, so a repeated down is no new
  // press.
  if (down && !GetKey(key)) S().pressed[i] = true;
  S().keys[i] = down;
}
void Input::SetPadKey(Key key, bool down) {
  auto i = static_cast<std::size_t>(key);
  if (down && !GetKey(key)) S().pressed[i] = true;
  S().padKeys[i] = down;
}
bool Input::GetKey(Key key) {
  auto i = static_cast<std::size_t>(key);
  return S().keys[i] || S().padKeys[i];
}
void Input::SetPadStick(glm::vec2 direction) {
  float len = glm::length(direction);
  // Only longer input is scaled: (3, 4) has length 5 and becomes (0.6, 0.8).
  S().stick = len > 1.0f ? direction / len : (len > 0.0f ? direction : glm::vec2(0.0f));
}
glm::vec2 Input::PadStick() { return S().stick; }
bool Input::GetKeyDown(Key key) { return S().pressed[static_cast<std::size_t>(key)]; }
const std::vector<PointerEvent>& Input::PointerEvents() { return S().events; }

std::optional<glm::vec2> Input::PointerPosition(int id) {
  auto it = S().held.find(id);
  if (it == S().held.end()) return std::nullopt;
  return it->second;
}

void Input::EndFrame() {
  S().events.clear();
  // A key pressed and released within one frame still reads as pressed until here.
  S().pressed.fill(false);
}

void Input::Reset() {
  // What the window is like stays; what the player did goes.
  const glm::ivec2 screen = S().screen;
  const float pixelsPerPoint = S().pixelsPerPoint;
  S() = State{};
  S().screen = screen;
  S().pixelsPerPoint = pixelsPerPoint;
}

}  // namespace engine
