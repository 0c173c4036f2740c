#include "engine/persist/JsonLinesQueue.h"

#include <algorithm>

#include "engine/persist/FileAccess.h"

namespace engine {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // an unfinished last line is not an event
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

JsonLinesQueue::JsonLinesQueue(std::filesystem::path file, std::size_t capacity)
    : file_(std::move(file)), capacity_(std::max<std::size_t>(capacity, 1)) {}

void JsonLinesQueue::SetCapacity(std::size_t capacity) { capacity_ = std::max<std::size_t>(capacity, 1); }

std::vector<std::string> JsonLinesQueue::ReadLines(const std::filesystem::path& file) {
  auto text = FileAccess::ReadAll(file);
  return text ? SplitLines(*text) : std::vector<std::string>{};
}

void JsonLinesQueue::Open() {
  auto text = FileAccess::ReadAll(file_);
  std::size_t count = 0;
  if (text) {
    count = static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
    needsNewline_ = !text->empty() && text->back() != '\n';
  }
  lines_ = count + (needsNewline_ ? 1 : 0);
}

void JsonLinesQueue::Append(const OrderedJson& event) {
  if (!lines_) Open();
  const std::string line = ToCompactJson(event) + "\n";
  if (*lines_ + 1 > capacity_) {
    std::vector<std::string> kept = ReadLines(file_);
    const std::size_t keep = capacity_ - std::max<std::size_t>(1, capacity_ / 10);
    if (kept.size() > keep) kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(keep));
    std::string text;
    for (const auto& l : kept) text += l + "\n";
    text += line;
    FileAccess::WriteAtomically(file_, text);
    lines_ = kept.size() + 1;
    needsNewline_ = false;
    return;
  }
  FileAccess::Append(file_, needsNewline_ ? "\n" + line : line);
  needsNewline_ = false;
  *lines_ += 1;
}

}  // namespace engine
