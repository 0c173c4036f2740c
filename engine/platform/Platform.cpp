#include "engine/platform/Platform.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Matches the keycode, which follows the keyboard layout, not the key's position. SDLK_AC_BACK is
// Android's back button. A key without a mapping gives nullopt, and the pump then leaves Input
// alone.
std::optional<Key> KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: case SDLK_a: return Key::Left;
    case SDLK_RIGHT: case SDLK_d: return Key::Right;
    case SDLK_UP: case SDLK_w: return Key::Up;
    case SDLK_DOWN: case SDLK_s: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: case SDLK_BACKSPACE: return Key::Back;
    case SDLK_F1: return Key::F1;
    default: return std::nullopt;
  }
}

std::optional<Key> PadKeyOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_B: return Key::Back;
    case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
    default: return std::nullopt;
  }
}

// A resting stick is never quite centred; the dead zone's edge reads as
// zero and full tilt as one.
constexpr float kStickDeadZone = 0.2f;
// Rescales what lies beyond the dead zone so that the value does not jump at its edge: raw 16384
// is about 0.5, which gives (0.5 - 0.2) / 0.8 = 0.375. The clamp is for raw -32768, which would
// come out slightly below -1.
float StickAxis(Sint16 raw) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  float a = std::abs(v);
  if (a < kStickDeadZone) return 0.0f;
  return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

// Drawable pixels to the window's units: 2 in a phone's browser, 1 on most desktops.
float PixelsPerPoint(const Window& window) {
  const glm::ivec2 units = window.Size();
  return units.x > 0 ? static_cast<float>(window.DrawableSize().x) / static_cast<float>(units.x) : 1.0f;
}

// SDL gives the length in bytes, and a stereo frame is two floats, or 8 bytes: 8192 bytes ask for
// 1024 frames. The mixer arrives as a raw pointer, so Native::audioMixer must hold it for as long
// as the device is open.
void AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* mixer = static_cast<Mixer*>(userdata);
  mixer->Render(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

struct Platform::Native {
  bool controllers = false;  // the controller subsystem is started
  struct Pad {
    SDL_GameController* controller = nullptr;
    // The instance id, which stays with the controller while it is connected. Button, axis and
    // removal events carry it, so pads are looked up by it.
    SDL_JoystickID id = -1;
    glm::vec2 stick{0.0f};
    bool dpad[4] = {};  // left, right, up, down
  };
  std::vector<Pad> pads;
  SDL_Haptic* haptic = nullptr;
  // Set at the first attempt to open a vibrator, whether or not it worked, so a device without one
  // is not probed at every rumble.
  bool hapticTried = false;
  bool hapticStarted = false;

  SDL_AudioDeviceID audioDevice = 0;
  std::shared_ptr<Mixer> audioMixer;  // kept alive for the device's thread

  // A press on the bars beside the portrait picture (a wide window, a phone
  // held sideways) lands on the picture's nearest edge, and the rest of
  // that press moves with it: the whole window takes the finger, and a
  // drag keeps its shape. Pointer id -> how far its press was moved.
  std::unordered_map<int, glm::vec2> barShifts;
  glm::vec2 Place(PointerEvent::Type type, int id, glm::vec2 at, glm::vec2 area) {
    if (type == PointerEvent::Type::Down) {
      const glm::vec2 inside = glm::clamp(at, glm::vec2(0.0f), glm::max(area - 1.0f, glm::vec2(0.0f)));
      if (inside != at) barShifts[id] = inside - at;
      else barShifts.erase(id);
      return inside;
    }
    auto it = barShifts.find(id);
    if (it == barShifts.end()) return at;
    const glm::vec2 placed = at + it->second;
    if (type == PointerEvent::Type::Up) barShifts.erase(it);
    return placed;
  }

  // Takes a device index, not an instance id; the index may change as controllers come and go, so
  // the instance id is what gets stored.
  void OpenPad(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (const Pad& p : pads)
      if (p.id == id) {
        // SDL counts the opens of a controller, so this close gives back the extra one and the
        // stored handle stays valid.
        SDL_GameControllerClose(c);  // already open: the add event repeats what start-up found
        return;
      }
    pads.push_back({c, id});
    Log::Infof("platform: game controller '{}'", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
  }
  // Takes an instance id. The stick is summed again after the removal, or a controller unplugged
  // while tilted would go on steering.
  void ClosePad(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it)
      if (it->id == id) {
        SDL_GameControllerClose(it->controller);
        pads.erase(it);
        break;
      }
    UpdateStick();
  }
  // The pointer leads into the vector, so use it before the next OpenPad or ClosePad. Null for a
  // controller that is not in the list.
  Pad* FindPad(SDL_JoystickID id) {
    for (Pad& p : pads)
      if (p.id == id) return &p;
    return nullptr;
  }
  // Every controller's stick and d-pad steer together.
  void UpdateStick() {
    glm::vec2 sum(0.0f);
    for (const Pad& p : pads) {
      sum += p.stick;
      sum += glm::vec2((p.dpad[1] ? 1.0f : 0.0f) - (p.dpad[0] ? 1.0f : 0.0f),
                       (p.dpad[2] ? 1.0f : 0.0f) - (p.dpad[3] ? 1.0f : 0.0f));
    }
    // Limits each axis on its own: a stick at 0.8 plus d-pad right makes 1.8 and is sent as 1,
    // while left on one pad and right on another cancel out.
    Input::SetPadStick(glm::clamp(sum, glm::vec2(-1.0f), glm::vec2(1.0f)));
  }
};

Platform::Platform() : native_(std::make_unique<Native>()) {}

// Sound closes first, so the callback has stopped before the mixer is let go. Device handles are
// closed before the subsystem they belong to is quit.
Platform::~Platform() {
  CloseAudio();
  for (auto& p : native_->pads) SDL_GameControllerClose(p.controller);
  native_->pads.clear();
  if (native_->haptic) SDL_HapticClose(native_->haptic);
  if (native_->hapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (native_->controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Platform* Platform::Current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindSubsystem<Platform>() : nullptr;
}

// ---- window ----------------------------------------------------------------------------

std::shared_ptr<Window> Platform::OpenWindow(const WindowOptions& options, std::string& error) {
  if (auto open = window_.lock()) return open;
  auto window = Window::Open(options, error);
  if (!window) return nullptr;
  window_ = window;
  quitRequested_ = false;
  const GameArea area = window->Area();
  Input::SetScreenSize(area.width, area.height);
  Input::SetPixelsPerPoint(PixelsPerPoint(*window));
  if (!native_->controllers) {
    // Controllers are a nicety: without them the game plays by touch and keys.
    native_->controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (native_->controllers)
      for (int i = 0; i < SDL_NumJoysticks(); ++i) native_->OpenPad(i);
  }
  return window;
}

// Listeners hear changes only, and the field is set before they run, so HasFocus already gives
// them the new value.
void Platform::SetFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  focusChanged.Invoke(focused);
}

// Several events can report the same switch, such as WILLENTERBACKGROUND followed by
// DIDENTERBACKGROUND; the comparison lets the first through and drops the repeat.
void Platform::SetBackground(bool background) {
  if (background == background_) return;
  background_ = background;
  backgroundChanged.Invoke(background);
}

bool Platform::PresentedSinceAsked() {
  auto window = window_.lock();
  if (!window) return true;
  const std::uint64_t now = window->PresentCount();
  const bool presented = now != presentsSeen_;
  presentsSeen_ = now;
  return presented;
}

void Platform::WaitForInput(double seconds) {
  if (!(seconds > 0)) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Whole milliseconds with the window system (an event ends the wait
  // early and stays queued), the rest asleep.
  const int ms = static_cast<int>(seconds * 1000.0);
  if (!window_.expired() && ms > 0 && SDL_WaitEventTimeout(nullptr, ms) == 1) return;
  std::this_thread::sleep_until(until);
}

void Platform::BeginFrame() {
  if (!window_.expired()) PumpEvents();
}

void Platform::PumpEvents() {
  auto window = window_.lock();
  const glm::ivec2 drawable = window->DrawableSize();
  const glm::ivec2 units = window->Size();
  const glm::vec2 screen(drawable);
  // Mouse positions are in window units; the UI works in drawable pixels
  // from the game area's corner (bars to the sides in a wide window).
  const glm::vec2 toPixels(screen.x / static_cast<float>(std::max(units.x, 1)),
                           screen.y / static_cast<float>(std::max(units.y, 1)));
  const GameArea area = window->Area();
  const glm::vec2 origin(static_cast<float>(area.x), static_cast<float>(area.y));
  const glm::vec2 areaSize(static_cast<float>(area.width), static_cast<float>(area.height));
  auto push = [&](PointerEvent::Type type, int id, glm::vec2 at) {
    Input::PushPointer({type, id, native_->Place(type, id, at, areaSize)});
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: quitRequested_ = true; break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND: SetBackground(true); break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND: SetBackground(false); break;
      case SDL_WINDOWEVENT:
        // Anything the window system does to the window may have cost it
        // its picture; a still screen would otherwise not draw it again.
        window->Damage();
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const GameArea now = window->Area();
            Input::SetScreenSize(now.width, now.height);
            Input::SetPixelsPerPoint(PixelsPerPoint(*window));
            resized.Invoke(now.width, now.height);
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: SetBackground(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: SetBackground(false); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        push(ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
             glm::vec2(ev.button.x, ev.button.y) * toPixels - origin);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) break;
        push(PointerEvent::Type::Move, 0, glm::vec2(ev.motion.x, ev.motion.y) * toPixels - origin);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        PointerEvent::Type type = ev.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                  : ev.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                            : PointerEvent::Type::Move;
        int id = 1 + static_cast<int>(ev.tfinger.fingerId % 1000);
        push(type, id, glm::vec2(ev.tfinger.x, ev.tfinger.y) * screen - origin);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (ev.key.repeat) break;
        if (auto k = KeyOf(ev.key.keysym.sym)) Input::SetKey(*k, ev.type == SDL_KEYDOWN);
        break;
      case SDL_CONTROLLERDEVICEADDED: native_->OpenPad(ev.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: native_->ClosePad(ev.cdevice.which); break;
      case SDL_CONTROLLERAXISMOTION:
        if (auto* pad = native_->FindPad(ev.caxis.which)) {
          if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->stick.x = StickAxis(ev.caxis.value);
          else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->stick.y = -StickAxis(ev.caxis.value);  // SDL's y runs down
          else break;
          native_->UpdateStick();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
        if (auto k = PadKeyOf(ev.cbutton.button)) Input::SetPadKey(*k, down);
        auto* pad = native_->FindPad(ev.cbutton.which);
        if (!pad) break;
        int dir = ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT    ? 0
                  : ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1
                  : ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP    ? 2
                  : ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? 3
                                                                          : -1;
        if (dir >= 0) {
          pad->dpad[dir] = down;
          native_->UpdateStick();
        }
        break;
      }
      default: break;
    }
  }
}

// ---- audio -----------------------------------------------------------------------------

bool Platform::OpenAudio(AudioSystem& audio) {
  // Already open: the device keeps the mixer it started with, whatever `audio` is passed.
  if (native_->audioDevice) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warningf("platform: no sound ({}); playing silent", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms a buffer
  want.callback = &AudioCallback;
  // Must be held before the device opens, because the callback gets just the raw pointer.
  native_->audioMixer = audio.SharedMixer();
  want.userdata = native_->audioMixer.get();
  // SDL converts to whatever the device really takes.
  native_->audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // Undoes the steps so far, so a later call can start afresh.
  if (!native_->audioDevice) {
    Log::Warningf("platform: cannot open the sound device ({}); playing silent", SDL_GetError());
    native_->audioMixer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audio_ = &audio;
  audio.SetOutputAttached(true);
  // Sounds are made before the first one is needed, not in the middle of a race.
  audio.Prepare();
  // SDL opens a device paused, so the callback does not run until this line, after Prepare has
  // returned.
  SDL_PauseAudioDevice(native_->audioDevice, 0);
  Log::Infof("platform: sound through '{}' at {} Hz", AudioDriver(), have.freq);
  return true;
}

void Platform::CloseAudio() {
  // Makes a second close harmless and keeps the subsystem's start and quit calls paired.
  if (!native_->audioDevice) return;
  SDL_CloseAudioDevice(native_->audioDevice);  // waits for the device's thread
  native_->audioDevice = 0;
  native_->audioMixer.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_ = nullptr;
}

bool Platform::AudioOpen() const { return native_->audioDevice != 0; }

std::string Platform::AudioDriver() const {
  const char* d = AudioOpen() ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

// ---- controllers and haptics ---------------------------------------------------------

int Platform::ControllerCount() const { return static_cast<int>(native_->pads.size()); }

void Platform::Rumble(float strength, float seconds) {
  // Expects seconds that are not negative, as the cast is unsigned; Haptics::Rumble filters them.
  // A pulse of 0.6 for 0.15 s becomes level 39321 of 65535 for 150 ms.
  const auto ms = static_cast<Uint32>(std::lround(seconds * 1000.0f));
  const auto level = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF));
  bool played = false;
  // The |= calls every pad even after one has succeeded; || would stop at the first.
  for (auto& p : native_->pads) played |= SDL_GameControllerRumble(p.controller, level, level, ms) == 0;
  if (played || window_.expired()) return;
#ifdef __EMSCRIPTEN__
  // In a phone's browser the page vibrates the phone itself (one strength
  // only), once the player has touched the page, as browsers require;
  // elsewhere the call does nothing.
  EM_ASM({
    var touched = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (navigator.vibrate && touched) navigator.vibrate($0);
  }, ms);
  return;
#endif
  // A phone's own vibrator shows up as a haptic device.
  if (!native_->hapticTried) {
    native_->hapticTried = true;
    native_->hapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (native_->hapticStarted && SDL_NumHaptics() > 0) {
      native_->haptic = SDL_HapticOpen(0);
      // SDL plays simple rumbles only on a device prepared by this call, so one that refuses is
      // closed and counts as absent.
      if (native_->haptic && SDL_HapticRumbleInit(native_->haptic) != 0) {
        SDL_HapticClose(native_->haptic);
        native_->haptic = nullptr;
      }
    }
  }
  if (native_->haptic) SDL_HapticRumblePlay(native_->haptic, strength, ms);
}

}  // namespace engine
