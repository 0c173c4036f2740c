#pragma once
// The platform layer: the one place that talks to SDL's window, event,
// controller, haptic and audio functions. Each frame (BeginFrame) it pumps
// the window's events into engine::Input: mouse, touch, keys and game
// controllers (left stick and d-pad steer; A is Enter, B is Back, Start is
// Escape), and keeps the window's state: focus, background, size, quit.
//
//   auto& platform = engine.Subsystem<engine::Platform>();
//   auto window = platform.OpenWindow({.width = 540, .height = 960}, error);
//   platform.OpenAudio(engine.Subsystem<engine::AudioSystem>());
//   platform.focusChanged.Add([](bool focused) { ... });
//
// Without a window nothing is pumped and nothing changes: headless runs and
// tests drive the same game, and may call SetFocus / SetBackground to play
// what the window would report.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/platform/Window.h"

namespace engine {

class AudioSystem;

class Platform final : public EngineSubsystem {
 public:
  Platform();
  ~Platform() override;

  // ---- window ----------------------------------------------------------------
  // Opens the window whose events this platform pumps. The caller owns it
  // (the renderer); the platform only watches it. Null with the reason in
  // `error`, and a log line.
  std::shared_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error);
  // The open window, or null.
  std::shared_ptr<Window> CurrentWindow() const { return window_.lock(); }

  // The window's close button, the system's quit, or RequestQuit.
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  void ClearQuitRequest() { quitRequested_ = false; }

  bool HasFocus() const { return focused_; }
  bool InBackground() const { return background_; }
  // What the window reports; call directly to play it without a window.
  void SetFocus(bool focused);
  void SetBackground(bool background);
  Event<bool> focusChanged;       // true: focus came back
  Event<bool> backgroundChanged;  // true: the game went to the background (minimised, app switched)
  Event<int, int> resized;        // the game area's pixels

  // ---- audio -----------------------------------------------------------------
  // Opens the sound device and plays `audio`'s mixer through it (44.1 kHz
  // stereo). False, with a warning, where there is no device: the game then
  // runs silent. SDL_AUDIODRIVER=disk writes the output to a file
  // (SDL_DISKAUDIOFILE) instead of speakers.
  bool OpenAudio(AudioSystem& audio);
  void CloseAudio();
  bool AudioOpen() const;
  std::string AudioDriver() const;

  // ---- controllers and haptics -------------------------------------------------
  int ControllerCount() const;
  // Rumbles every controller that can, or the device's own vibrator; nothing
  // where there is neither. Strength 0..1.
  void Rumble(float strength, float seconds);

  // ---- pacing --------------------------------------------------------------------
  // Whether the window presented a frame since the last call (true without
  // a window: nothing tells otherwise).
  bool PresentedSinceAsked();
  // Sleeps up to `seconds`, waking as soon as input or a window event
  // arrives (it stays queued for the next frame): a still screen answers a
  // touch at once without drawing in between.
  void WaitForInput(double seconds);

  void BeginFrame() override;

  // The platform of the current engine, or null.
  static Platform* Current();

 private:
  struct Native;
  void PumpEvents();
  std::unique_ptr<Native> native_;
  std::weak_ptr<Window> window_;
  AudioSystem* audio_ = nullptr;
  bool quitRequested_ = false;
  bool focused_ = true;
  bool background_ = false;
  std::uint64_t presentsSeen_ = 0;
};

}  // namespace engine
