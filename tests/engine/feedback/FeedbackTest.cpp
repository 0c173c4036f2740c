/*
 * Plays feedback sequences parsed from JSON through a real engine and checks what comes out:
 * sounds and rumbles, camera shake and zoom, and a screen flash. The fixture builds a camera with
 * a brain, one virtual shot and a recording output, then advances in fixed frames of 0.1 s, so
 * step times map to exact frame numbers. Sound and rumble are judged from the shared device log;
 * shake and zoom from the gap between the real camera and the brain's chosen picture; the flash
 * from the Draw2D items.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraImpulse.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/feedback/FeedbackSystem.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"

namespace {

using engine::FeedbackSequence;
using engine::Json;

// Goes through text so that the same JSON errors surface as for a real file. The context's file
// name is what the error test looks for in the message.
std::shared_ptr<const FeedbackSequence> Parse(const std::string& text) {
  engine::ReadContext c;
  c.file = "feedback/Test.json";
  return FeedbackSequence::FromJson(Json::parse(text), c);
}

// What reached the device, as "sound:name@volume" and "rumble:strength/seconds", with the frame it came in.
struct Recorder : engine::FeedbackOutput {
  // Keeps a reference to the caller's vector, because the recorder itself is handed over to the
  // system and the test still has to read the log.
  explicit Recorder(std::vector<std::string>& log) : log(log) {}
  void PlaySound(const std::string& name, float volume) override {
    log.push_back(fmt::format("{} sound:{}@{:.2f}", engine::Time::FrameCount(), name, volume));
  }
  void Rumble(float strength, float seconds) override {
    log.push_back(fmt::format("{} rumble:{:.2f}/{:.2f}", engine::Time::FrameCount(), strength, seconds));
  }
  std::vector<std::string>& log;
};

struct FeedbackTest : ::testing::Test {
  FeedbackTest() {
    // Delays and durations in the tests are counted in these 0.1 s frames, so changing this value
    // breaks their frame arithmetic.
    eng.SetFixedFrameTime(0.1f);
    engine::Input::SetScreenSize(200, 400);
    engine::GameObject* cam = eng.CreateObject("Main Camera");
    camera = cam->AddComponent<engine::Camera>();
    brain = cam->AddComponent<engine::CameraBrain>();
    engine::GameObject* shot = eng.CreateObject("Shot");
    shot->transform().SetPosition({0, 2, -5});
    shot->AddComponent<engine::VirtualCamera>()->fieldOfView = 50;
    system().SetOutput(std::make_unique<Recorder>(device));
    // One frame lets the brain pick up the shot, so a test starts from a settled camera with zero
    // displacement and a field of view of 50.
    eng.Frame();
  }
  engine::FeedbackSystem& system() { return engine::FeedbackSystem::Of(eng); }
  // How far the real camera stands from the picture the brain chose.
  float Displacement() const { return glm::length(brain->transform().position() - brain->State().position); }

  engine::Engine eng;
  engine::Camera* camera = nullptr;
  engine::CameraBrain* brain = nullptr;
  std::vector<std::string> device;
};

TEST(FeedbackSequenceTest, BadStepsNameTheStepAndKey) {
  struct Case {
    const char* json;
    const char* field;
  };
  // Covers missing, unknown and misplaced keys and out of range values. The second step of the
  // third case shows that the index in the path counts steps, and the last one that a misspelt
  // top-level key is refused rather than read as an empty sequence.
  for (const Case& c : std::vector<Case>{
           {R"({"steps": [{"duration": 1}]})", "steps[0].type"},
           {R"({"steps": [{"type": "wobble"}]})", "steps[0].type"},
           {R"({"steps": [{"type": "flash"}, {"type": "shake", "color": "#ffffff"}]})", "steps[1].color"},
           {R"({"steps": [{"type": "sound"}]})", "steps[0].sound"},
           {R"({"steps": [{"type": "sound", "sound": "boost", "volume": 2}]})", "steps[0].volume"},
           {R"({"steps": [{"type": "zoom", "duration": 0}]})", "steps[0].duration"},
           {R"({"steps": [{"type": "haptic", "delay": -1}]})", "steps[0].delay"},
           {R"({"steps": {"type": "shake"}})", "steps"},
           {R"({"step": []})", "step"},
       }) {
    try {
      Parse(c.json);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const engine::ContentError& e) {
      // The closing quote is part of the search, so an error about 'steps[0].type' cannot pass for
      // one about 'steps'.
      EXPECT_NE(std::string(e.what()).find(std::string("field '") + c.field + "'"), std::string::npos)
          << c.json << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("feedback/Test.json"), std::string::npos) << e.what();
    }
  }
}

TEST(FeedbackSequenceTest, WrittenAndReadBackUnchanged) {
  auto s = Parse(R"({"steps": [{"type": "shake", "duration": 0.4, "amplitude": 0.3, "rotation": 2, "frequency": 18},
    {"type": "flash", "delay": 0.1, "color": "#ff000080"}, {"type": "zoom", "fieldOfView": -4},
    {"type": "sound", "sound": "crash", "volume": 0.5}, {"type": "haptic", "delay": 0.2, "duration": 0.1}]})");
  ASSERT_EQ(s->steps.size(), 5u);
  // Steps run side by side, so the length is the latest end and not a sum: the shake ends at 0.4,
  // the haptic at 0.2 + 0.1 = 0.3.
  EXPECT_FLOAT_EQ(s->Duration(), 0.4f);
  auto again = Parse(s->ToJson().dump());
  EXPECT_EQ(again->ToJson(), s->ToJson());
  EXPECT_EQ(again->steps[3].sound, "crash");
  // The last two hex digits are alpha: 0x80 is 128, so about 0.502 after a full round trip.
  EXPECT_FLOAT_EQ(again->steps[1].color.a, 128 / 255.0f);
}

TEST_F(FeedbackTest, SoundAndHapticStepsReachTheDeviceOnceAtTheirMoment) {
  auto s = Parse(R"({"steps": [{"type": "sound", "sound": "boost", "volume": 0.8},
    {"type": "haptic", "duration": 0.1, "strength": 0.6},
    {"type": "sound", "sound": "whoosh", "delay": 0.25}]})");
  // Taken before Start, because steps without a delay fire inside that call and carry this same
  // frame number.
  long long start = engine::Time::FrameCount();
  system().Start(s, 0.5f);  // half intensity: half the volume and strength
  ASSERT_EQ(device.size(), 2u) << "the steps at 0 play at once, not a frame later";
  EXPECT_EQ(device[0], fmt::format("{} sound:boost@0.40", start));
  // Intensity scales the strength, 0.6 * 0.5 = 0.30, but leaves the length at 0.10 s.
  EXPECT_EQ(device[1], fmt::format("{} rumble:0.30/0.10", start));
  eng.RunFrames(5);
  ASSERT_EQ(device.size(), 3u);
  EXPECT_EQ(device[2], fmt::format("{} sound:whoosh@0.50", start + 3));  // 0.3 s is the first frame past 0.25
  EXPECT_FALSE(system().IsPlaying(s.get()));
}

TEST_F(FeedbackTest, PlayingAgainRestartsInsteadOfPilingUp) {
  auto s = Parse(R"({"steps": [{"type": "shake", "duration": 0.5, "amplitude": 1}, {"type": "sound", "sound": "bump"}]})");
  system().Start(s);
  // The second start comes 0.3 s into the first play. Four more frames reach 0.7 s after the first
  // start but only 0.4 s after the second, so still playing proves that the clock was reset; the
  // fifth frame completes the new 0.5 s.
  eng.RunFrames(3);
  system().Start(s);
  EXPECT_EQ(system().PlayingCount(), 1);
  EXPECT_EQ(device.size(), 2u) << "every play is heard";
  eng.RunFrames(4);
  EXPECT_TRUE(system().IsPlaying(s.get())) << "the second play runs its full half second";
  eng.RunFrames(1);
  EXPECT_FALSE(system().IsPlaying(s.get()));
  system().Start(nullptr);  // nothing wired: nothing plays
  EXPECT_EQ(system().PlayingCount(), 0);
}

TEST_F(FeedbackTest, ShakeAndZoomMoveTheRealCameraOnlyWhileTheyLast) {
  auto s = Parse(R"({"steps": [{"type": "shake", "duration": 0.4, "amplitude": 0.5, "rotation": 3, "frequency": 7},
    {"type": "zoom", "duration": 0.6, "fieldOfView": 8}]})");
  EXPECT_EQ(Displacement(), 0.0f);
  system().Start(s);
  float furthest = 0.0f, widest = 0.0f;
  // Four frames span the shake's whole 0.4 s. The peaks are collected over all of them, since a
  // single frame may catch the shake near its zero crossing.
  for (int i = 0; i < 4; ++i) {
    eng.Frame();
    furthest = std::max(furthest, Displacement());
    widest = std::max(widest, camera->fieldOfView - 50.0f);
    // The amplitude is a hard bound on the offset; the factor only leaves room for float rounding.
    EXPECT_LE(Displacement(), 0.5f * 1.001f);
  }
  EXPECT_GT(furthest, 0.05f);
  EXPECT_GT(widest, 4.0f);
  EXPECT_LE(widest, 8.0f + 1e-4f);
  EXPECT_EQ(brain->State().fieldOfView, 50.0f) << "the brain's own picture stays clean";
  // Brings the total to 0.7 s, past the end of the 0.6 s zoom as well, so camera and brain must
  // agree exactly again.
  eng.RunFrames(3);
  EXPECT_EQ(Displacement(), 0.0f) << "nothing is left behind";
  EXPECT_EQ(camera->fieldOfView, 50.0f);
  EXPECT_TRUE(engine::CameraImpulse::Of(eng).IsQuiet());
}

TEST_F(FeedbackTest, FlashCoversTheScreenUnderTheInterfaceAndFades) {
  auto s = Parse(R"({"steps": [{"type": "flash", "duration": 0.3, "color": "#ff000080"}]})");
  engine::GameObject* o = eng.CreateObject("Player");
  auto* player = o->AddComponent<engine::FeedbackPlayer>();
  player->feedback = s;
  player->Play();  // as an inspector-bound event would
  std::vector<float> alphas;
  // Frames land at 0.1, 0.2, 0.3 and 0.4 s, so the last one lies beyond the 0.3 s flash and must
  // be clear.
  for (int i = 0; i < 4; ++i) {
    eng.Frame();
    engine::Draw2D::Rect({10, 10, 5, 5}, engine::Color::White());  // the interface draws later in the frame
    const auto& items = engine::Draw2D::Items();
    // A flash with no alpha left must not add a quad, which leaves the interface's own rectangle
    // as the one item.
    if (system().FlashColor().a == 0.0f) {
      EXPECT_EQ(items.size(), 1u);
      alphas.push_back(0.0f);
      continue;
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].quad.rect, glm::vec4(0, 0, 200, 400)) << "the whole screen, first";
    EXPECT_EQ(items[0].quad.color.r, 1.0f);
    alphas.push_back(items[0].quad.color.a);
  }
  ASSERT_EQ(alphas.size(), 4u);
  EXPECT_GT(alphas[0], alphas[1]);
  EXPECT_GT(alphas[1], alphas[2]);
  // The colour starts at 128 / 255 = 0.502, just over this limit of 0.501, so the first drawn
  // frame must already have faded a little.
  EXPECT_LE(alphas[0], 0.5f + 1e-3f);
  EXPECT_EQ(alphas[3], 0.0f);
}


TEST_F(FeedbackTest, TheDeviceIsTheGamesSoundAndRumbleAndHonoursTheHapticsSetting) {
  system().SetOutput(nullptr);  // back to the real one
  std::vector<std::string> asked;
  engine::Audio::Current()->requested.Add([&](const std::string& name) { asked.push_back(name); });
  // The haptics record is reached through static calls and not through the fixture, so it is
  // emptied before pulses are counted.
  engine::Haptics::ResetRecord();
  auto s = Parse(R"({"steps": [{"type": "sound", "sound": "crash"}, {"type": "haptic", "duration": 0.2, "strength": 0.7}]})");
  system().Start(s);
  EXPECT_EQ(asked, (std::vector<std::string>{"crash"}));
  ASSERT_TRUE(engine::Haptics::LastPulse().has_value());
  EXPECT_FLOAT_EQ(engine::Haptics::LastPulse()->strength, 0.7f);
  EXPECT_FLOAT_EQ(engine::Haptics::LastPulse()->seconds, 0.2f);
  engine::Haptics::SetEnabled(false);
  system().Start(s);
  // Switched on again right after the play, so the setting does not leak into other tests.
  engine::Haptics::SetEnabled(true);
  EXPECT_EQ(engine::Haptics::PulseCount(), 1) << "haptics switched off: no pulse";
  // The setting mutes the pulse alone; the sound of the second play is still requested.
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
