/*
 * Sends each log line to every live capture and then, if nothing holds it back, to stderr. The
 * capture list, print threshold and quiet flag are function-local statics, so they are ready
 * whenever the first caller needs them. Captures add themselves on construction and leave on
 * destruction, which is why they cannot be copied.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
std::vector<Log::Capture*>& Captures() {
  static std::vector<Log::Capture*> captures;
  return captures;
}
LogLevel& MinimumPrinted() {
  static LogLevel level = LogLevel::Info;
  return level;
}
bool& Quiet() {
  static bool quiet = false;
  return quiet;
}
}  // namespace

const char* Log::Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& captures = Captures();
  // Captures are served before any filter, so each one holds its own copy even of lines too low to
  // print.
  for (Capture* c : captures) c->lines_.push_back({level, std::string(text)});
  // A test that captures the log checks the lines itself; keep the output quiet.
  if (!captures.empty() || Quiet() || level < MinimumPrinted()) return;
  // The text is a view that may lack a terminating zero, so its length is passed explicitly.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetMinimumPrinted(LogLevel level) { MinimumPrinted() = level; }
void Log::SetQuiet(bool quiet) { Quiet() = quiet; }

Log::Capture::Capture() { Captures().push_back(this); }
Log::Capture::~Capture() {
  auto& c = Captures();
  // Removal is by address, so captures may end in any order.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}
bool Log::Capture::ContainsText(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace engine
