/*
 * Turns wrong flag values into one-line refusals through CLI11 validators, which return an empty
 * string to accept a text and a message to refuse it. Number and OneOf build such a validator for
 * one flag and copy their limits into it, because it is called long after they return.
 * CheckEveryFlag goes over the flags already registered and gives those that take a value a check
 * picked by their type name.
 */
#include "app/FlagChecks.h"

#include <cstdlib>
#include <fmt/format.h>

namespace app {
namespace {

bool IsWhole(const std::string& text, bool allowSign) {
  std::size_t i = 0;
  if (allowSign && !text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  // Refuses the empty text and a lone sign alike: for "-" i is already 1, the whole length.
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool IsFinite(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" leaves end short of the text's
  // end. isfinite refuses "inf", "nan" and overflows such as "1e999".
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

CLI::Validator Number(double lo, double hi) {
  const std::string range = fmt::format("a number from {} to {}", lo, hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        double value = 0;
        // IsFinite has to come first: a NaN compares false with both limits and would pass as in
        // range.
        if (!IsFinite(text, value) || value < lo || value > hi) return "wants " + range + ", not '" + text + "'";
        return {};
      },
      "");
}

CLI::Validator OneOf(std::vector<std::string> words) {
  std::string listed;
  for (std::size_t i = 0; i < words.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return CLI::Validator(
      [words, listed](std::string& text) -> std::string {
        for (const std::string& w : words)
          if (text == w) return {};
        return "wants " + listed + ", not '" + text + "'";
      },
      "");
}

void CheckEveryFlag(CLI::App& cli) {
  for (CLI::Option* option : cli.get_options()) {
    if (option->get_type_size() == 0) continue;  // a switch, no value
    // The type the value is read into, as CLI11 names it: INT, UINT, FLOAT, TEXT...
    const std::string full = option->get_type_name();
    // Without a colon find gives npos, and substr then keeps the whole name.
    const std::string type = full.substr(0, full.find(':'));
    option->check(CLI::Validator(
        [type](std::string& text) -> std::string {
          if (text.empty()) return "needs a value, not an empty one";
          // "--data-dir= --headless" hands the next flag over as the value.
          if (text.starts_with("--")) return "needs a value, not the flag '" + text + "'";
          double ignored = 0;
          if (type == "INT" && !IsWhole(text, true)) return "wants a whole number, not '" + text + "'";
          if (type == "UINT" && !IsWhole(text, false)) return "wants a whole number of 0 or more, not '" + text + "'";
          if (type == "FLOAT" && !IsFinite(text, ignored)) return "wants a number, not '" + text + "'";
          return {};
        },
        ""));
  }
}

}  // namespace app
