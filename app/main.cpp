/*
 * Exits with Parse's code if it gives one, otherwise returns Run's result, or 1 after a standard
 * exception.
 */
#include <cstdio>
#include <exception>

#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::Parse(argc, argv, options)) return *code;
  try {
    return app::Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "racer: %s\n", e.what());
    return 1;
  }
}
