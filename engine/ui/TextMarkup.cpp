#include "engine/ui/TextMarkup.h"

#include <charconv>

namespace engine {
namespace {

constexpr std::string_view kSpriteOpen = "<sprite=";
// Larger numbers are surely a typo; refusing them keeps the index in an int.
constexpr std::size_t kMaxDigits = 6;

void AppendText(std::vector<MarkupRun>& runs, std::string_view s) {
  if (s.empty()) return;
  if (!runs.empty() && runs.back().kind == MarkupRun::Kind::Text) runs.back().text.append(s);
  else runs.push_back({MarkupRun::Kind::Text, std::string(s), -1});
}

// Length of a well-formed sprite tag at the start of `s` (0 if none) and its index.
std::size_t SpriteTag(std::string_view s, int& index) {
  if (!s.starts_with(kSpriteOpen)) return 0;
  std::size_t digitsBegin = kSpriteOpen.size();
  std::size_t close = s.find('>', digitsBegin);
  if (close == std::string_view::npos) return 0;
  std::string_view digits = s.substr(digitsBegin, close - digitsBegin);
  if (digits.empty() || digits.size() > kMaxDigits) return 0;
  for (char ch : digits)
    if (ch < '0' || ch > '9') return 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), index);
  return close + 1;
}

}  // namespace

std::vector<MarkupRun> ParseMarkup(std::string_view text) {
  std::vector<MarkupRun> runs;
  std::size_t literalStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == '<') {
      int index = -1;
      if (std::size_t len = SpriteTag(text.substr(i), index)) {
        AppendText(runs, text.substr(literalStart, i - literalStart));
        runs.push_back({MarkupRun::Kind::Sprite, {}, index});
        i += len;
        literalStart = i;
        continue;
      }
    } else if (ch == '\n') {
      AppendText(runs, text.substr(literalStart, i - literalStart));
      runs.push_back({MarkupRun::Kind::LineBreak, {}, -1});
      literalStart = ++i;
      continue;
    } else if (ch == '\r') {  // the renderer ignores it too: "\r\n" is one break
      AppendText(runs, text.substr(literalStart, i - literalStart));
      literalStart = ++i;
      continue;
    }
    ++i;
  }
  AppendText(runs, text.substr(literalStart));
  return runs;
}

}  // namespace engine
