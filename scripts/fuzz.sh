#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UBSan) and runs each from its seeds and past findings.
#
#   bash scripts/fuzz.sh --ci    a fixed number of runs per target (CI)
#   bash scripts/fuzz.sh [SECS]  SECS seconds per target (default 60)
#
# New inputs go to a temporary folder, never into the repository; a finding
# stops the run and names the file to keep under fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

budget=(-max_total_time="${1:-60}")
if [ "${1:-}" = "--ci" ]; then budget=(-runs=20000); fi
work=$(mktemp -d /tmp/racer-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
for target in save_stream save_json content markup image replay; do
  seeds=()
  for dir in "fuzz/corpus/$target" "fuzz/regressions/$target"; do [ -d "$dir" ] && seeds+=("$dir"); done
  [ "$target" = content ] && seeds+=(content/scenes content/templates)
  [ "$target" = image ] && seeds+=(content/sprites content/spritesheets)
  mkdir -p "$work/$target" "$work/found"
  echo "fuzz: $target (${budget[*]})"
  if ! ./build/fuzz/"fuzz_$target" -seed=1 -max_len=16384 -print_final_stats=1 "${budget[@]}" \
      -artifact_prefix="$work/found/$target-" "$work/$target" "${seeds[@]}" 2>"$work/$target.log"; then
    tail -n 40 "$work/$target.log"
    mkdir -p build/fuzz/found && cp "$work"/found/* build/fuzz/found/ 2>/dev/null || true
    echo "fuzz: $target found a fault; the input is in build/fuzz/found/: fix it, then keep it in fuzz/regressions/$target/" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/$target.log" | sed "s/^/fuzz: $target /"
done
