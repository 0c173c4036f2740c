#pragma once
// An append-only file of JSON objects, one per line, as offline clients keep
// events until they can upload them. Every append reaches the operating
// system before it returns. The file holds at most `capacity` lines and
// `maxBytes` bytes: when either is reached, the oldest tenth is dropped in
// one rewrite, so a full queue is not rewritten on every event.
//
// Whatever an earlier run or another program left in the file costs bounded
// memory and time: a file far over the limit (hundreds of megabytes, with or
// without line breaks) is cut to its newest lines on the next append, never
// read whole, and a line longer than any event is dropped there too.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/persist/JsonRecord.h"

namespace engine {

class JsonLinesQueue {
 public:
  static constexpr std::size_t kDefaultMaxBytes = 4u << 20;
  static constexpr std::size_t kMaxLineBytes = 64u << 10;

  JsonLinesQueue(std::filesystem::path file, std::size_t capacity, std::size_t maxBytes = kDefaultMaxBytes);

  const std::filesystem::path& File() const { return file_; }
  std::size_t Capacity() const { return capacity_; }
  void SetCapacity(std::size_t capacity);

  void Append(const OrderedJson& event);

  // Every complete line of a queue file, oldest first (nothing if missing);
  // a file larger than FileAccess::kMaxReadBytes is an error.
  static std::vector<std::string> ReadLines(const std::filesystem::path& file);

 private:
  void Open();
  void Rewrite(const std::string& line);

  std::filesystem::path file_;
  std::size_t capacity_, maxBytes_;
  std::optional<std::size_t> lines_;  // known once the file has been looked at
  std::size_t bytes_ = 0;
  bool needsNewline_ = false;  // an earlier run stopped inside a line
};

}  // namespace engine
