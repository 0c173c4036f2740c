/*
 * Exercises events that are addressed by name and by parameter types: StartListening ties a
 * component method, a plain function or a keyed callable to a name, TriggerEvent calls the
 * matching ones, and StopListening removes them. The fixture's scene loader places a manager and
 * an Ear, which notes its calls as text in the fixture's list. The static calls look up the
 * manager themselves, so one has to be active first; the last test covers its absence.
 */
#include "game/services/EventManager.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Writes what it hears into a shared list.
class Ear : public engine::Component {
 public:
  // Not owned. The scene loader sets it right after adding the component, and it must be set
  // before any event arrives, as the methods use it unchecked.
  std::vector<std::string>* heard = nullptr;
  void Null() { heard->push_back("null"); }
  void Int(int v) { heard->push_back("int " + std::to_string(v)); }
  void Text(std::string v) { heard->push_back("string " + v); }
  void IntFloat(int i, float f) { heard->push_back("intFloat " + std::to_string(i) + " " + std::to_string(f)); }
  // Only z is noted, so a test vector needs its telling value there: (0, 0, 4) gives "4.000000".
  void Vector(int i, glm::vec3 v) { heard->push_back("intVector3 " + std::to_string(i) + " " + std::to_string(v.z)); }
  void Other() { heard->push_back("other"); }
};

struct EventManagerTest : ::testing::Test {
  EventManagerTest() {
    eng.SetFixedFrameTime(0.02f);
    // Runs again on each load of "Main": it adds another manager and a new Ear, and points ear at
    // that new one.
    eng.RegisterScene("Main", [this](engine::Scene) {
      eng.CreateObject("Event Manager")->AddComponent<EventManager>();
      ear = eng.CreateObject("Ear")->AddComponent<Ear>();
      ear->heard = &heard;
    });
    eng.LoadScene("Main");
    eng.Frame();
  }
  engine::Engine eng;
  Ear* ear = nullptr;
  std::vector<std::string> heard;
};

TEST_F(EventManagerTest, NamesArePerKindAndExact) {
  EventManager::StartListening("Error Popup", {ear, &Ear::Null});
  EventManager::StartListening("Error Popup", {ear, &Ear::Int});
  EventManager::StartListening("Error Popup", {ear, &Ear::Text});
  EventManager::StartListening("Error Popup", {ear, &Ear::IntFloat});
  EventManager::StartListening("Error Popup", {ear, &Ear::Vector});
  engine::Log::Capture log;
  // The literal must arrive as a string although C++ itself prefers turning a pointer into bool
  // over building a std::string.
  EventManager::TriggerEvent("Error Popup", "The ad could not be loaded.");
  EventManager::TriggerEvent("Error Popup", 7);
  EventManager::TriggerEvent("Error Popup", 2, 0.5f);
  EventManager::TriggerEvent("Error Popup", 3, glm::vec3(0, 0, 4));
  EventManager::TriggerEvent("Error Popup");
  EventManager::TriggerEvent("error popup");       // another name
  EventManager::TriggerEvent("Error Popup", true);  // a kind nobody listens to
  EventManager::TriggerEvent("Nobody", 1.5f);
  // The order is that of the triggers, not of the registrations. The last three triggers add
  // nothing, and the check below shows that an unheard event is not logged either.
  EXPECT_EQ(heard, (std::vector<std::string>{"string The ad could not be loaded.", "int 7", "intFloat 2 0.500000",
                                             "intVector3 3 4.000000", "null"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EventManagerTest, StoppingRemovesEveryRegistrationAndTheNameStaysUsable) {
  EventManager::StartListening("Pause Game", {ear, &Ear::Null});
  EventManager::StartListening("Pause Game", {ear, &Ear::Other});
  // Adding the same method twice is not merged: it is called twice, each time at its own place in
  // the order.
  EventManager::StartListening("Pause Game", {ear, &Ear::Null});
  EventManager::TriggerEvent("Pause Game");
  EXPECT_EQ(heard, (std::vector<std::string>{"null", "other", "null"}));

  heard.clear();
  // One call removes both registrations of Null and leaves Other between them untouched.
  EventManager::StopListening("Pause Game", {ear, &Ear::Null});
  EventManager::StopListening("Pause Game", {ear, &Ear::Int});  // never added: nothing happens
  EventManager::StopListening("Never Named", {ear, &Ear::Null});
  EventManager::TriggerEvent("Pause Game");
  EXPECT_EQ(heard, (std::vector<std::string>{"other"}));

  heard.clear();
  EventManager::StopListening("Pause Game", {ear, &Ear::Other});
  EventManager::TriggerEvent("Pause Game");
  EXPECT_TRUE(heard.empty());
  EventManager::StartListening("Pause Game", {ear, &Ear::Other});
  EventManager::TriggerEvent("Pause Game");
  EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
}

TEST_F(EventManagerTest, KeyedCallablesAndFunctionsAreListenersToo) {
  // Static because a lambda turned into a plain function pointer cannot capture. It is set to zero
  // on the next line so that running the test again in one process still counts from zero.
  static int calls = 0;
  calls = 0;
  int key = 0;
  std::string got;
  // Lambdas cannot be compared, so the address of key stands for this one; the later stop finds it
  // by the key alone, with a null callable.
  EventManager::StartListening("Interstitial Closed", EventListener<>({&key}, [&got] { got += "a"; }));
  EventManager::StartListening("Interstitial Closed", +[] { ++calls; });
  EventManager::StartListening("Callback", EventListener<std::function<void()>>({&key}, [](std::function<void()> f) { f(); }));
  EventManager::TriggerEvent("Interstitial Closed");
  EventManager::TriggerEvent("Callback", std::function<void()>([&got] { got += "b"; }));
  EventManager::StopListening("Interstitial Closed", EventListener<>({&key}, nullptr));
  EventManager::TriggerEvent("Interstitial Closed");
  EXPECT_EQ(got, "ab");
  // Two, because stopping the keyed listener leaves the plain function registered; got, in turn,
  // gains no second "a".
  EXPECT_EQ(calls, 2);
}

TEST_F(EventManagerTest, ListenersLiveAcrossReloadsAndAReloadedManagerStepsAside) {
  // Keyed by the test object, which outlives the reloads, whereas the loader makes a new Ear each
  // time.
  EventManager::StartListening("Resume Game", EventListener<>({this}, [this] { heard.push_back("resumed"); }));
  EventManager* first = EventManager::instance();
  ASSERT_NE(first, nullptr);
  // The manager lives in the persistent scene, which is why loading "Main" again does not take it
  // and its listeners away.
  EXPECT_EQ(first->gameObject().GetScene(), eng.PersistentScene());
  for (int reload = 0; reload < 3; ++reload) {
    eng.LoadScene("Main");
    eng.Frame();
  }
  EXPECT_EQ(EventManager::instance(), first);
  EXPECT_EQ(eng.FindObjectsOfType<EventManager>().size(), 1u);
  EventManager::TriggerEvent("Resume Game");
  EXPECT_EQ(heard, (std::vector<std::string>{"resumed"}));
}

TEST_F(EventManagerTest, AListenerOfADestroyedComponentIsSkipped) {
  EventManager::StartListening("Pause Game", {ear, &Ear::Null});
  // Nothing stops listening here: the registration is still held when its component goes, and the
  // trigger has to pass over it.
  engine::Destroy(ear->gameObject().GetComponent<Ear>());
  eng.Frame();
  EventManager::TriggerEvent("Pause Game");
  EXPECT_TRUE(heard.empty());
}

TEST_F(EventManagerTest, WithoutAManagerTheCallsSayOnceEachAndDoNothing) {
  // The manager sits in the persistent scene, so unloading that scene leaves none.
  eng.UnloadScene(eng.PersistentScene());
  engine::Log::Capture log;
  EventManager::StopListening("Pause Game", {ear, &Ear::Null});
  EXPECT_TRUE(log.Lines().empty());
  EventManager::StartListening("Pause Game", {ear, &Ear::Null});
  EventManager::TriggerEvent("Pause Game");
  // One line from starting and one from triggering; stopping without a manager stays silent.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.Lines()[1].text.find("one active EventManager"), std::string::npos);
  EXPECT_TRUE(heard.empty());

  // A manager placed later is found, with tables of its own.
  eng.CreateObject("Late Manager")->AddComponent<EventManager>();
  EventManager::StartListening("Pause Game", {ear, &Ear::Null});
  EventManager::TriggerEvent("Pause Game");
  // Heard once, not twice: the registration tried without a manager was dropped, not kept for a
  // later one.
  EXPECT_EQ(heard, (std::vector<std::string>{"null"}));
}

}  // namespace
