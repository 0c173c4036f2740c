#include "engine/persist/JsonLinesQueue.h"

#include <algorithm>

#include "engine/persist/FileAccess.h"

namespace engine {
namespace {

// Complete lines only: an unfinished last line is not an event.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

JsonLinesQueue::JsonLinesQueue(std::filesystem::path file, std::size_t capacity, std::size_t maxBytes)
    : file_(std::move(file)), capacity_(std::max<std::size_t>(capacity, 1)), maxBytes_(std::max(maxBytes, kMaxLineBytes)) {}

void JsonLinesQueue::SetCapacity(std::size_t capacity) { capacity_ = std::max<std::size_t>(capacity, 1); }

std::vector<std::string> JsonLinesQueue::ReadLines(const std::filesystem::path& file) {
  const auto text = FileAccess::ReadAll(file);
  std::vector<std::string> out;
  if (text)
    for (std::string_view line : SplitLines(*text)) out.emplace_back(line);
  return out;
}

void JsonLinesQueue::Open() {
  std::size_t count = 0;
  bytes_ = 0;
  needsNewline_ = false;
  if (std::optional<FileAccess::Reader> in = FileAccess::Reader::Open(file_)) {
    bytes_ = static_cast<std::size_t>(in->Size());
    // Too large to be ours: the next append cuts it down without counting.
    if (bytes_ > maxBytes_) {
      lines_ = capacity_;
      return;
    }
    char buffer[65536];
    char last = '\n';
    for (off_t at = 0; at < in->Size();) {
      const std::size_t n = in->ReadAt(at, buffer, sizeof buffer);
      if (n == 0) break;
      count += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
      last = buffer[n - 1];
      at += static_cast<off_t>(n);
    }
    needsNewline_ = last != '\n';
  }
  lines_ = count + (needsNewline_ ? 1 : 0);
}

// Keeps the newest lines that fit nine tenths of both limits, then `line`.
// Only the file's last maxBytes are read, so the memory stays bounded
// whatever the file holds.
void JsonLinesQueue::Rewrite(const std::string& line) {
  const std::size_t keepLines = capacity_ - std::max<std::size_t>(1, capacity_ / 10);
  const std::size_t budget = maxBytes_ - maxBytes_ / 10 - std::min(line.size(), maxBytes_ - maxBytes_ / 10);
  std::string tail;
  bool fromStart = true;
  if (std::optional<FileAccess::Reader> in = FileAccess::Reader::Open(file_)) {
    const off_t size = in->Size();
    const off_t from = size > static_cast<off_t>(budget) ? size - static_cast<off_t>(budget) : 0;
    fromStart = from == 0;
    tail.resize(static_cast<std::size_t>(size - from));
    tail.resize(in->ReadAt(from, tail.data(), tail.size()));
  }
  std::string_view window(tail);
  if (!fromStart) {  // a window that starts inside the file starts inside a line
    const std::size_t newline = window.find('\n');
    window = newline == std::string_view::npos ? std::string_view() : window.substr(newline + 1);
  }
  std::vector<std::string_view> lines = SplitLines(window);
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](std::string_view l) { return l.size() > kMaxLineBytes; }),
              lines.end());
  if (lines.size() > keepLines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keepLines));
  std::string text;
  for (std::string_view l : lines) (text += l) += '\n';
  text += line;
  FileAccess::WriteAtomically(file_, text);
  lines_ = lines.size() + 1;
  bytes_ = text.size();
  needsNewline_ = false;
}

void JsonLinesQueue::Append(const OrderedJson& event) {
  try {
    if (!lines_) Open();
    const std::string line = ToCompactJson(event) + "\n";
    if (*lines_ + 1 > capacity_ || bytes_ + line.size() + 1 > maxBytes_) {
      Rewrite(line);
      return;
    }
    const std::string bytes = needsNewline_ ? "\n" + line : line;
    FileAccess::Append(file_, bytes);
    needsNewline_ = false;
    *lines_ += 1;
    bytes_ += bytes.size();
  } catch (...) {
    // Part of a line may have reached the file: look at it afresh next time.
    lines_.reset();
    throw;
  }
}

}  // namespace engine
