#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: when all
# packages are present it only checks and returns. With --refresh (CI, a fresh
# machine) it always updates the package lists and asks apt-get for the whole
# list, so nothing depends on what the image happens to have.
set -euo pipefail

refresh=0
if [ "${1:-}" = "--refresh" ]; then refresh=1; fi

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libbullet-dev libsdl2-dev libglm-dev nlohmann-json3-dev libfmt-dev
  libstb-dev fonts-dejavu-core libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libegl-dev libgles-dev libegl1-mesa libegl-mesa0 libgl1-mesa-dri libgles2 libgbm1
  xvfb xauth
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$refresh" -eq 1 ]; then
  missing=("${PACKAGES[@]}")
elif [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
