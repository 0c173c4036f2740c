/*
 * Sends messages over the static EventBus and checks which of them a LogSystem component writes to
 * the engine log, and with what text. The tests set the development-build flag before creating the
 * component, because that flag decides whether it subscribes. Those that look at output then open
 * a Log::Capture and send, so captured lines come from the messages and not from the set-up.
 */
#include "game/foundations/eventbus/LogSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "game/foundations/TestMessages.h"
#include "game/foundations/eventbus/EventBus.h"

namespace {

using Cat = Message::Categories;

// The build flag is static and would outlive the test, so the destructor resets it, even when an
// ASSERT has left the body early.
class LogSystemTest : public ::testing::Test {
 protected:
  LogSystemTest() { eng.SetFixedFrameTime(0.02f); }
  ~LogSystemTest() override { engine::Application::ResetDevelopmentBuild(); }

  // The batch lives until the return, so both settings are written before it closes rather than
  // after a finished creation.
  LogSystem* MakeLogSystem(Cat filter, bool excludeFrequent) {
    engine::Engine::CreationBatch batch(eng);
    auto* log = eng.CreateObject("Log")->AddComponent<LogSystem>();
    log->filter = filter;
    log->excludeFrequentMessages = excludeFrequent;
    return log;
  }

  engine::Engine eng;
};

// A message is logged when its category shares a bit with the filter and it is not both frequent
// and excluded. Player|Ads against Level shares none, so nothing is written; a zero filter matches
// nothing, not even Default.
TEST_F(LogSystemTest, LogsTheSelectedCategoriesAndFrequentMessagesOnRequest) {
  engine::Application::SetDevelopmentBuild(true);
  struct Case {
    Cat filter;
    bool excludeFrequent;
    Cat category;
    bool frequent;
    bool logged;
  } cases[] = {
      {Cat::Level, false, Cat::Level, false, true},
      {Cat::Player | Cat::Ads, false, Cat::Level, false, false},
      {Cat::Player | Cat::Level, false, Cat::Level, false, true},
      {Cat::Level, false, Cat::Level | Cat::Player, false, true},  // one shared bit is enough
      {Cat::Level, true, Cat::Level, true, false},                 // frequent, excluded
      {Cat::Level, true, Cat::Level, false, true},
      {Cat::Level, false, Cat::Level, true, true},                 // frequent, not excluded
      {static_cast<Cat>(0), false, Cat::Default, false, false},
  };
  for (const Case& c : cases) {
    // Destroyed at the end of the iteration, so an earlier row's LogSystem cannot log a later
    // row's message.
    engine::Engine fresh;  // one LogSystem per case on its own bus
    fresh.SetFixedFrameTime(0.02f);
    {
      engine::Engine::CreationBatch batch(fresh);
      auto* log = fresh.CreateObject("Log")->AddComponent<LogSystem>();
      log->filter = c.filter;
      log->excludeFrequentMessages = c.excludeFrequent;
    }
    engine::Log::Capture cap;
    EventBus::Send(std::make_shared<Ping>("the message", c.category, c.frequent));
    EXPECT_EQ(cap.Contains(engine::LogLevel::Info, "the message"), c.logged)
        << "filter " << static_cast<int>(c.filter) << " category " << static_cast<int>(c.category)
        << " frequent " << c.frequent << " exclude " << c.excludeFrequent;
  }
}

// TestLevelWon sets no logMessage, so its own class name is expected, not that of a base. Its
// category is Level, hence the wider filter.
TEST_F(LogSystemTest, WritesTheLogTextOrElseTheClassName) {
  engine::Application::SetDevelopmentBuild(true);
  MakeLogSystem(Cat::Default | Cat::Level, false);
  engine::Log::Capture cap;
  EventBus::Send(std::make_shared<Ping>("Player hit"));
  EventBus::Send(std::make_shared<TestLevelWon>());
  ASSERT_EQ(cap.Lines().size(), 2u);
  EXPECT_EQ(cap.Lines()[0].text, "Player hit");
  EXPECT_EQ(cap.Lines()[1].text, "TestLevelWon");
  EXPECT_EQ(cap.Lines()[1].level, engine::LogLevel::Info);
}

TEST_F(LogSystemTest, MakesNoSubscriptionOutsideDevelopmentBuilds) {
  engine::Application::SetDevelopmentBuild(false);
  MakeLogSystem(Cat::Default, false);
  // Zero subscriptions shows that the component never registers, rather than registering and
  // dropping what it receives.
  EXPECT_EQ(EventBus::Instance().SubscriptionCount(), 0u);
  engine::Log::Capture cap;
  EventBus::Send(std::make_shared<Ping>("quiet"));
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(LogSystemTest, SettingsComeFromContentByName) {
  engine::Application::SetDevelopmentBuild(true);
  engine::ObjectTemplate tmpl;
  // The filter is a list of flag names, which are combined into one bit mask: Level and Player
  // become Level | Player.
  tmpl.Root("Log").With("LogSystem", {{"filter", {"Level", "Player"}}, {"excludeFrequentMessages", true}});
  engine::GameObject* o = eng.Spawn(tmpl);
  auto* log = o->GetComponent<LogSystem>();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->filter, Cat::Level | Cat::Player);
  EXPECT_TRUE(log->excludeFrequentMessages);
}

TEST_F(LogSystemTest, StopsLoggingOnceDestroyed) {
  engine::Application::SetDevelopmentBuild(true);
  LogSystem* log = MakeLogSystem(Cat::Default, false);
  eng.Destroy(log);
  // Completes the destruction without running a frame; it has to come before the send.
  eng.FlushDestruction();
  engine::Log::Capture cap;
  EventBus::Send(std::make_shared<Ping>("after"));
  EXPECT_TRUE(cap.Lines().empty());
}

}  // namespace
