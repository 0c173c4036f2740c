#pragma once
// Checks that every flag of the game gets, so a wrong value always ends in
// one clear line naming the flag and what it takes (exit code 2).
//
//   cli.add_option("--races", o.races, "...")->check(app::WholeNumber<int>(1, 1000000));
//   ...
//   app::CheckEveryFlag(cli);   // last, once every flag is added
//
// CheckEveryFlag covers flags added without a check of their own too: an
// empty value ("--data-dir ''"), or another flag taken for the value, is
// refused for every flag that takes one, and
// a flag read into a number refuses text that is no number of its kind.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace app {

// "--races wants a whole number from 1 to 1000000, not 'abc'"
template <class T>
CLI::Validator WholeNumber(T lo, T hi) {
  static_assert(std::is_integral_v<T>);
  const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        T value{};
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < lo || value > hi)
          return "wants " + range + ", not '" + text + "'";
        return {};
      },
      // The help says the range in words; CLI11 would add "1..1000000" to the value's name.
      "");
}

// One of a few words: "--ads wants fill, fail or none, not 'x'".
CLI::Validator OneOf(std::vector<std::string> words);

// A finite number in [lo, hi]: "--fps wants a number from 1 to 1000, not 'inf'".
CLI::Validator Number(double lo, double hi);

void CheckEveryFlag(CLI::App& cli);

}  // namespace app
