#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UBSan, checks the
# content and runs every test (the scenario tests play every level with the
# race statistics' three drivers, and the executable's --stats once).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset asan
cmake --build --preset asan
./build/asan/racer --check-content
ctest --preset asan --parallel "$(nproc)"
