#!/usr/bin/env bash
# The generated content is exactly what the generators write: runs
# tools/levelgen.py, tools/vehiclegen.py and tools/panelgen.py into a copy
# of content/ and compares. A hand edit to a generated file would be lost
# the next time a generator runs, so it fails here (change the generator
# instead, run it, and commit what it writes).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
copy="$(mktemp -d "${TMPDIR:-/tmp}/racer-generated.XXXXXX")"
trap 'rm -rf "$copy"' EXIT
cp -r "$root/content" "$copy/content"
for generator in levelgen vehiclegen panelgen; do
  RACER_CONTENT="$copy/content" python3 "$root/tools/$generator.py" > /dev/null
done
if ! diff -r "$root/content" "$copy/content"; then
  echo "check-generated: content/ differs from what tools/*gen.py write (above: committed, then generated)" >&2
  exit 1
fi
echo "check-generated: content/ is what the generators write"
