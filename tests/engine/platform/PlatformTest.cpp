#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Platform.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"
#include "support/RequireGl.h"

namespace {

// The platform with an offscreen window: events are pushed into SDL's
// queue as the window system would, then pumped by the frame.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Input::Reset();
    engine.SetFixedFrameTime(0.02f);
    rs = &engine.Subsystem<engine::RenderSystem>();
    if (!rs->Open({.width = 540, .height = 960, .vsync = false}))
      RACER_SKIP_WITHOUT_GL("no GL context: " << rs->LastError());
    platform = engine::Platform::Current();
  }
  void TearDown() override { engine::Input::Reset(); }

  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }

  engine::Engine engine;
  engine::RenderSystem* rs = nullptr;
  engine::Platform* platform = nullptr;
};

TEST_F(PlatformTest, WindowEventsReachInput) {
  ASSERT_NE(platform, nullptr);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  Push(e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_LEFT;
  Push(k);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  Push(f);
  platform->BeginFrame();
  const auto& events = engine::Input::PointerEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, engine::PointerEvent::Type::Down);
  EXPECT_EQ(events[0].id, 0);
  EXPECT_EQ(events[0].position, glm::vec2(100, 200));
  EXPECT_GT(events[1].id, 0);
  EXPECT_EQ(events[1].position, glm::vec2(270, 240));
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::Left));
  EXPECT_FALSE(platform->QuitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  engine.Frame();  // the frame pumps
  EXPECT_TRUE(platform->QuitRequested());
}

// Every key the README names reaches the game as the key the game acts on:
// steering, the screens' main button, pause and back.
TEST_F(PlatformTest, EveryKeyThePlayerIsToldOfMapsToItsAction) {
  struct Case {
    SDL_Keycode sdl;
    engine::Key key;
    const char* what;
  };
  const Case cases[] = {
      {SDLK_LEFT, engine::Key::Left, "left arrow steers left"},
      {SDLK_a, engine::Key::Left, "A steers left"},
      {SDLK_RIGHT, engine::Key::Right, "right arrow steers right"},
      {SDLK_d, engine::Key::Right, "D steers right"},
      {SDLK_RETURN, engine::Key::Enter, "Enter presses the main button"},
      {SDLK_KP_ENTER, engine::Key::Enter, "the keypad's Enter too"},
      {SDLK_SPACE, engine::Key::Space, "Space presses the main button"},
      {SDLK_ESCAPE, engine::Key::Escape, "Escape pauses and steps back"},
      {SDLK_BACKSPACE, engine::Key::Back, "Backspace is the Back key"},
      {SDLK_AC_BACK, engine::Key::Back, "a phone's Back key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = c.sdl;
    Push(down);
    platform->BeginFrame();
    EXPECT_TRUE(engine::Input::GetKeyDown(c.key));
    EXPECT_TRUE(engine::Input::GetKey(c.key));
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    Push(up);
    platform->BeginFrame();
    EXPECT_FALSE(engine::Input::GetKey(c.key)) << "released";
    engine::Input::EndFrame();
  }
}

TEST_F(PlatformTest, WindowSizeIsTheScreenSize) {
  EXPECT_EQ(engine::Input::ScreenSize(), glm::ivec2(540, 960));
  rs->SetWindowSize(360, 640);
  EXPECT_EQ(rs->Width(), 360);
  EXPECT_EQ(engine::Input::ScreenSize(), glm::ivec2(360, 640));
  EXPECT_EQ(rs->ReadPixels()->Width(), 360);
}

// Focus and background are reported once per change, whichever event brings them.
TEST_F(PlatformTest, FocusAndBackgroundAreReportedOncePerChange) {
  std::vector<std::string> seen;
  platform->focusChanged.Add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  platform->backgroundChanged.Add([&](bool b) { seen.push_back(b ? "background" : "foreground"); });
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  Push(bg);
  platform->BeginFrame();
  EXPECT_FALSE(platform->HasFocus());
  EXPECT_TRUE(platform->InBackground());
  SDL_Event fg{};
  fg.type = SDL_APP_DIDENTERFOREGROUND;
  Push(fg);
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  platform->BeginFrame();
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "background", "foreground", "focus"}));
  // Without a window, code plays the same changes.
  platform->SetFocus(false);
  EXPECT_EQ(seen.back(), "blur");
}

// A game controller steers through the same stick the keys feed, and its
// buttons stand for Enter, Back and Escape.
TEST_F(PlatformTest, GameControllerSteersAndPressesKeys) {
  // The offscreen window never has the focus that controller input otherwise needs.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) RACER_SKIP_WITHOUT_DEVICE("no virtual controllers: " << SDL_GetError());
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  platform->BeginFrame();  // the device-added event opens it
  EXPECT_EQ(platform->ControllerCount(), 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
  SDL_JoystickUpdate();
  platform->BeginFrame();
  EXPECT_NEAR(engine::Input::PadStick().x, -1.0f, 1e-3);
  // Inside the dead zone reads as centred.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickUpdate();
  platform->BeginFrame();
  EXPECT_FLOAT_EQ(engine::Input::PadStick().x, 1.0f);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Enter));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickUpdate();
  engine::Input::EndFrame();
  platform->BeginFrame();
  EXPECT_FLOAT_EQ(engine::Input::PadStick().x, 0.0f);
  EXPECT_FALSE(engine::Input::GetKey(engine::Key::Enter));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape));
  engine::Haptics::Rumble(0.5f, 0.1f);  // a virtual pad cannot rumble: nothing breaks
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  platform->BeginFrame();
  EXPECT_EQ(platform->ControllerCount(), 0);
}

// SDL's disk driver writes what the device would play to a file, in real
// time: what the mixer made reaches it.
TEST(PlatformAudio, TheDiskDriverRecordsTheMix) {
  // Named by process: the shuffled run and other checkouts' tests may record at the same time.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("racer-platform-disk-" + std::to_string(::getpid()) + ".raw")).string();
  std::filesystem::remove(file);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  engine::Engine eng;
  auto& audio = eng.Subsystem<engine::AudioSystem>();
  audio.Register("a440", [] {
    engine::SoundClip c;
    for (int i = 0; i < engine::SoundClip::kSampleRate; ++i)
      c.samples.push_back(0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / engine::SoundClip::kSampleRate));
    return c;
  });
  auto& platform = eng.Subsystem<engine::Platform>();
  // The disk driver is part of every SDL build: without it, a failure.
  const bool open = platform.OpenAudio(audio);
  if (!open) unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(open) << "SDL's disk audio driver did not open";
  EXPECT_EQ(platform.AudioDriver(), "disk");
  engine::Audio::PlayOneShot("a440");
  SDL_Delay(400);
  platform.CloseAudio();
  unsetenv("SDL_AUDIODRIVER");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4u * 2 * 4410) << "less than 0.1 s recorded";
  const auto* f = reinterpret_cast<const float*>(bytes.data());
  const std::size_t n = bytes.size() / sizeof(float);
  double sum = 0;
  float peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(f[i]) * f[i];
    peak = std::max(peak, std::abs(f[i]));
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(n)), 0.2);  // a 0.5 sine is 0.35 RMS
  EXPECT_NEAR(peak, 0.5f, 0.02f);
  std::filesystem::remove(file);
}

// A landscape window shows the portrait picture centred between black
// bars; touches and clicks land in the picture's own pixels.
TEST(PlatformWindow, AWideWindowPillarboxesThePicture) {
  struct Case {
    glm::ivec2 drawable;
    float maxAspect;
    engine::GameArea area;
  } cases[] = {{{540, 960}, 0.75f, {0, 0, 540, 960}},
               {{720, 960}, 0.75f, {0, 0, 720, 960}},
               {{1280, 720}, 0.75f, {370, 0, 540, 720}},
               {{1281, 720}, 0.75f, {370, 0, 540, 720}},
               {{1280, 720}, 0.0f, {0, 0, 1280, 720}},
               {{0, 0}, 0.75f, {0, 0, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(engine::GameArea::Fit(c.drawable, c.maxAspect), c.area) << c.drawable.x;

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Input::Reset();
  engine::Engine eng;
  auto& rs = eng.Subsystem<engine::RenderSystem>();
  if (!rs.Open({.width = 960, .height = 540, .vsync = false, .maxAspect = 0.75f}))
    RACER_SKIP_WITHOUT_GL("no GL context: " << rs.LastError());
  EXPECT_EQ(rs.Width(), 405);
  EXPECT_EQ(engine::Input::ScreenSize(), glm::ivec2(405, 540));
  struct Fill : engine::Component {
    void OnLateFrame() override { engine::Draw2D::Rect({0, 0, 405, 540}, {1, 0, 0, 1}, 0); }
  };
  eng.CreateObject("Fill")->AddComponent<Fill>();
  eng.Frame(0.02f);
  auto img = rs.ReadPixels();
  ASSERT_EQ(img->Width(), 960);
  EXPECT_EQ(img->GetPixel(100, 270).r, 0.0f);   // bar
  EXPECT_EQ(img->GetPixel(860, 270).r, 0.0f);   // bar
  EXPECT_EQ(img->GetPixel(480, 270).r, 1.0f);   // picture
  EXPECT_EQ(img->GetPixel(278, 10).r, 1.0f);    // its left edge
  EXPECT_EQ(img->GetPixel(276, 10).r, 0.0f);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 480;
  e.button.y = 270;
  SDL_PushEvent(&e);
  eng.Subsystem<engine::Platform>().BeginFrame();
  ASSERT_EQ(engine::Input::PointerEvents().size(), 1u);
  EXPECT_EQ(engine::Input::PointerEvents()[0].position, glm::vec2(480 - 277, 270));
  engine::Input::Reset();

  // A press on a bar lands on the picture's nearest edge and its drag keeps
  // its shape from there (a phone held sideways steers from anywhere); a
  // press in the picture that moves onto a bar is not held back.
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event m{};
    m.type = type;
    if (type == SDL_MOUSEMOTION) {
      m.motion.x = x;
      m.motion.y = y;
      m.motion.state = SDL_BUTTON_LMASK;
    } else {
      m.button.button = SDL_BUTTON_LEFT;
      m.button.x = x;
      m.button.y = y;
    }
    SDL_PushEvent(&m);
  };
  struct Step {
    Uint32 type;
    glm::ivec2 at;       // window pixels
    glm::vec2 position;  // what the game sees
  } steps[] = {
      {SDL_MOUSEBUTTONDOWN, {100, 400}, {0, 400}},       // left bar
      {SDL_MOUSEMOTION, {160, 380}, {60, 380}},
      {SDL_MOUSEBUTTONUP, {170, 380}, {70, 380}},
      {SDL_MOUSEBUTTONDOWN, {900, 100}, {404, 100}},     // right bar
      {SDL_MOUSEMOTION, {860, 100}, {364, 100}},
      {SDL_MOUSEBUTTONUP, {860, 100}, {364, 100}},
      {SDL_MOUSEBUTTONDOWN, {480, 270}, {203, 270}},     // in the picture
      {SDL_MOUSEMOTION, {100, 270}, {-177, 270}},        // out onto the bar
      {SDL_MOUSEBUTTONUP, {100, 270}, {-177, 270}},
  };
  for (const Step& step : steps) mouse(step.type, step.at.x, step.at.y);
  eng.Subsystem<engine::Platform>().BeginFrame();
  const auto& seen = engine::Input::PointerEvents();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].position, steps[i].position) << "step " << i;
  engine::Input::Reset();
}

// Vsync that holds paces the frames by itself; one that the driver ignores
// (frames come back at once) gets the cap.
TEST(FramePacer, CapsUnlessVsyncIsSeenToHold) {
  struct Case {
    engine::FramePacing pacing;
    double busy;     // every frame's work and presenting
    double waitMs;   // what the pacer asks for after 30 such frames
  } cases[] = {
      {{.fps = 60, .vsync = true, .refreshHz = 60}, 1.0 / 60, 0.0},     // vsync holds
      {{.fps = 60, .vsync = true, .refreshHz = 60}, 0.002, 14.667},     // ignored: capped
      {{.fps = 60, .vsync = false}, 0.004, 12.667},
      {{.fps = 30, .alwaysCap = true, .vsync = true, .refreshHz = 60}, 1.0 / 60, 16.667},
      {{.fps = 60, .vsync = true, .refreshHz = 144}, 1.0 / 144, 0.0},   // a fast display runs fast
      {{.fps = 60, .vsync = false}, 0.030, 0.0},                        // slower than the cap anyway
      {{.fps = 0, .vsync = false}, 0.001, 0.0},                         // no limit
  };
  for (const auto& c : cases) {
    engine::FramePacer pacer(c.pacing);
    double wait = 0;
    for (int i = 0; i < 30; ++i) wait = pacer.WaitAfter(c.busy);
    EXPECT_NEAR(wait * 1000, c.waitMs, 0.01) << c.pacing.fps << " " << c.busy;
  }
  // Vsync that stops holding (a minimised window) is capped from the next frame.
  engine::FramePacer pacer({.fps = 60, .vsync = true, .refreshHz = 60});
  for (int i = 0; i < 30; ++i) pacer.WaitAfter(1.0 / 60);
  EXPECT_TRUE(pacer.VsyncHolds());
  EXPECT_GT(pacer.WaitAfter(0.001), 0.015);
}

// A frame that presented nothing has no vsync to wait on: it waits out the
// frame at the cap (a refresh without one) and leaves vsync's record alone.
TEST(FramePacer, AFrameThatPresentedNothingWaitsOutTheFrame) {
  engine::FramePacer pacer({.fps = 60, .vsync = true, .refreshHz = 60});
  for (int i = 0; i < 30; ++i) pacer.WaitAfter(1.0 / 60);
  EXPECT_NEAR(pacer.WaitAfter(0.002, false), 1.0 / 60 - 0.002, 1e-9);
  EXPECT_TRUE(pacer.VsyncHolds());
  engine::FramePacer uncapped({.fps = 0, .vsync = false, .refreshHz = 120});
  EXPECT_NEAR(uncapped.WaitAfter(0.001, false), 1.0 / 120 - 0.001, 1e-9);
  EXPECT_EQ(uncapped.WaitAfter(0.001), 0.0);
}

TEST(MainLoop, RunsTheStepUntilItSaysStop) {
  int calls = 0;
  engine::MainLoop::Run([&] { return ++calls < 5; });
  EXPECT_EQ(calls, 5);
}

TEST(Haptics, RecordsPulsesOnlyWhileEnabledAndClampsThem) {
  engine::Haptics::ResetRecord();
  engine::Haptics::Rumble(3.0f, 0.2f);  // no engine, no platform: recorded, felt nowhere
  ASSERT_TRUE(engine::Haptics::LastPulse());
  EXPECT_EQ(engine::Haptics::LastPulse()->strength, 1.0f);
  engine::Haptics::SetEnabled(false);
  engine::Haptics::Rumble(0.5f, 0.2f);
  EXPECT_EQ(engine::Haptics::PulseCount(), 1);
  engine::Haptics::SetEnabled(true);
  engine::Haptics::Rumble(0.5f, 0.0f);  // nothing to feel
  engine::Haptics::Rumble(std::nanf(""), 0.1f);
  EXPECT_EQ(engine::Haptics::PulseCount(), 1);
  engine::Haptics::ResetRecord();
}

}  // namespace
