/*
 * In development builds, subscribes to the base Message, so messages of its subclasses arrive too;
 * ShouldLog is the delivery condition and LogMessage the handler.
 */
#include "game/foundations/eventbus/LogSystem.h"

#include <typeinfo>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/foundations/eventbus/EventBus.h"

void LogSystem::OnCreate() {
  if (!engine::Application::IsDevelopmentBuild()) return;
  EventBus::Subscribe<Message>(
      this, [](Message& m) { LogMessage(m); }, [this](Message& m) { return ShouldLog(m); });
}

bool LogSystem::ShouldLog(const Message& m) const {
  if (excludeFrequentMessages && m.isFrequent) return false;
  return HasAny(m.category, filter);
}

void LogSystem::LogMessage(const Message& m) {
  // typeid of a polymorphic reference gives the runtime class, so the subclass's name is written.
  if (m.logMessage.empty()) engine::Log::Info(engine::ComponentRegistry::Demangle(typeid(m).name()));
  else engine::Log::Info(m.logMessage);
}

RACER_REGISTER_COMPONENT(LogSystem);
