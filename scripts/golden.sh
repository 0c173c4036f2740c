#!/usr/bin/env bash
# Records the golden replays again (tests/golden/*.replay): one race on
# each look of level (Track01 to Track06), headless, seed 1, from a fresh
# data folder. Run it when a change to physics, AI or content is meant to
# alter races (the golden replay tests say which race parted and where),
# then commit the new files with that change.
#
#   bash scripts/golden.sh [PRESET]   (default asan, as the tests build)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
if [ ! -x "build/$preset/racer" ]; then
  bash scripts/setup.sh
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target racer
fi
work=$(mktemp -d /tmp/racer-golden-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p tests/golden
stage=0
for level in Track01 Track02 Track03 Track04 Track05 Track06; do
  line=$("build/$preset/racer" --headless --races 1 --level "$stage" --seed 1 --data-dir "$work/$level" 2>/dev/null)
  case "$line" in
    "race 1: $level "*) ;;
    *) echo "golden: stage $stage did not race $level: $line" >&2; exit 1 ;;
  esac
  cp "$work/$level/replays/last.replay" "tests/golden/$level.replay"
  "build/$preset/racer" --headless --replay "tests/golden/$level.replay" 2>/dev/null | tail -n 1
  stage=$((stage + 1))
done
