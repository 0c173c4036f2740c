/*
 * Measures the nesting of JSON text and words JSON values for messages; the depth scan is a single
 * pass that builds nothing and needs no valid JSON.
 */
#include "engine/core/JsonText.h"

namespace engine {

int JsonNestingDepth(std::string_view text, int stopAbove) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      // A backslash shields just the next character, so in "a\"[" the escaped quote does not end
      // the string and the bracket stays uncounted.
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    switch (ch) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stopAbove) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

std::string DescribeJsonValue(const nlohmann::json& value) {
  constexpr std::size_t kShown = 40;
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object";
  // Invalid UTF-8 is replaced here; the default handler would throw while a message is being
  // built.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

}  // namespace engine
