/*
 * Stamps each event with the clock and appends it to a queue file. The path is worked out anew for
 * every event, so a changed data directory replaces the queue object. The failing_ flag carries
 * the last outcome from one event to the next, which limits the log to one line per change.
 */
#include "engine/persist/OfflineEventLog.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/persist/PersistErrors.h"
#include "engine/persist/PersistentData.h"

namespace engine {

OfflineEventLog::OfflineEventLog(std::string service, std::string fileName, std::size_t capacity)
    : service_(std::move(service)), fileName_(std::move(fileName)), capacity_(capacity) {}

std::int64_t OfflineEventLog::WallClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::filesystem::path OfflineEventLog::File() const { return PersistentData::Directory() / fileName_; }

JsonLinesQueue& OfflineEventLog::Queue() {
  const auto file = File();
  if (!queue_ || queue_->File() != file) {
    queue_ = std::make_unique<JsonLinesQueue>(file, capacity_);
    failing_ = false;  // another place, another chance
  }
  return *queue_;
}

void OfflineEventLog::Keep(OrderedJson event) {
  // A "time" already in the event is overwritten.
  event["time"] = clock_();
  try {
    Queue().Append(event);
  } catch (const FileAccessError& e) {
    // Said once: a full disk would otherwise print a line per event.
    if (!failing_) Log::Warningf("{}: events are not kept until the queue can be written again: {}", service_, e.what());
    failing_ = true;
    return;
  }
  if (failing_) Log::Infof("{}: events are kept again", service_);
  failing_ = false;
}

void OfflineEventLog::SetCapacity(std::size_t lines) {
  // Stored even without a queue, since Queue() passes it to the one it creates later.
  capacity_ = lines;
  if (queue_) queue_->SetCapacity(lines);
}

// Calling an empty std::function would throw, so an empty clock selects WallClock.
void OfflineEventLog::SetClock(std::function<std::int64_t()> clock) { clock_ = clock ? std::move(clock) : WallClock; }

}  // namespace engine
