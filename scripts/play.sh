#!/usr/bin/env bash
# Sets up the machine, builds the optimised game and plays it: in a window
# where there is a display, otherwise headless with the autopilot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/racer "$@"
fi
echo "No display found: playing three races headless with the autopilot instead."
exec ./build/release/racer --headless --races 3 "$@"
