#pragma once
// The inline markup of labels: "<sprite=N>" puts glyph N of the label's
// sprite sheet into the line (flags before racer names, currency glyphs
// before counters). Anything else in angle brackets, and a sprite tag whose
// number is missing or not a plain decimal, stays literal text, so a typo
// shows on screen instead of silently eating characters.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MarkupRun {
  enum class Kind { Text, Sprite, LineBreak };
  Kind kind = Kind::Text;
  std::string text;  // Text runs
  int sprite = -1;   // Sprite runs: glyph index
  friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

// Splits a label's text into runs in reading order. Adjacent literal text
// is merged into one run; "\n" becomes a LineBreak run and "\r" is dropped
// (so "\r\n" is one break).
std::vector<MarkupRun> ParseMarkup(std::string_view text);

}  // namespace engine
