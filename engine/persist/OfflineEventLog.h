#pragma once
// What an offline client of an outside service keeps: every event as one
// JSON line, stamped with a clock, in a capped queue file in the persistent
// data directory, waiting for an upload. The file follows the directory,
// which tests and --data-dir may change at any time. Keeping an event never
// fails the caller: a queue that cannot be written (storage full, no
// permission) costs that event, and one warning until it works again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/persist/JsonLinesQueue.h"

namespace engine {

class OfflineEventLog {
 public:
  // `service` names the log's warnings; `fileName` is the queue file's name.
  OfflineEventLog(std::string service, std::string fileName, std::size_t capacity);

  void Keep(OrderedJson event);  // adds "time" (the clock) as its last key
  std::filesystem::path File() const;
  void SetCapacity(std::size_t lines);
  // Milliseconds since the epoch by default; tests set a fixed clock.
  void SetClock(std::function<std::int64_t()> clock);

  static std::int64_t WallClock();

 private:
  JsonLinesQueue& Queue();
  std::string service_, fileName_;
  std::size_t capacity_;
  std::function<std::int64_t()> clock_ = WallClock;
  std::unique_ptr<JsonLinesQueue> queue_;
  bool failing_ = false;
};

}  // namespace engine
