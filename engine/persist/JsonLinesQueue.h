#pragma once
// An append-only file of JSON objects, one per line, as offline clients keep
// events until they can upload them. Every append reaches the operating
// system before it returns. The file holds at most `capacity` lines: when it
// is full, the oldest tenth is dropped in one rewrite, so a full queue is not
// rewritten on every event.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/persist/JsonRecord.h"

namespace engine {

class JsonLinesQueue {
 public:
  JsonLinesQueue(std::filesystem::path file, std::size_t capacity);

  const std::filesystem::path& File() const { return file_; }
  std::size_t Capacity() const { return capacity_; }
  void SetCapacity(std::size_t capacity);

  void Append(const OrderedJson& event);

  // Every complete line of a queue file, oldest first (nothing if missing).
  static std::vector<std::string> ReadLines(const std::filesystem::path& file);

 private:
  void Open();

  std::filesystem::path file_;
  std::size_t capacity_;
  std::optional<std::size_t> lines_;  // known once the file has been looked at
  bool needsNewline_ = false;         // an earlier run stopped inside a line
};

}  // namespace engine
