#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UBSan, checks the
# content, plays every level once with the race statistics' three drivers
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset asan
cmake --build --preset asan
./build/asan/racer --check-content
# Every level once for each of the three drivers: none throws, none is
# still out after two minutes of game time (exit 3 otherwise).
stats_dir="$(mktemp -d)"
trap 'rm -rf "$stats_dir"' EXIT
./build/asan/racer --stats 1 --data-dir "$stats_dir"
ctest --preset asan
