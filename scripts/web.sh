#!/usr/bin/env bash
# The browser build: installs Debian's emscripten and the source packages of
# SDL2, Bullet and fmt, builds those for the web once (cached outside the
# clone), then builds the game into build/web/ (index.html, index.js,
# index.wasm, index.data, boot.js, the icons, the manifest and the service
# worker sw.js, which names the build).
#
#   bash scripts/web.sh                  build
#   bash scripts/web.sh --serve [PORT]   build, then serve on http://127.0.0.1:PORT/ (default 8017)
#   bash scripts/web.sh --test           build, test the local server, then play it in headless Chromium (tests/web)
#
# The cache is /var/cache/racer-web when that can be written, otherwise
# ~/.cache/racer-web; RACER_WEB_CACHE names another. Each library sits in a
# folder named after its Debian version, the emscripten version and this
# script's recipe for it, so an update of any of them builds it again.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

mode=build
port=8017
case "${1:-}" in
  "") ;;
  --serve)
    mode=serve
    if [ -n "${2:-}" ]; then
      if ! [[ "$2" =~ ^[0-9]{1,5}$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then
        echo "web.sh: --serve takes a port number from 1 to 65535, not '$2'" >&2
        exit 2
      fi
      port=$2
    fi
    ;;
  --test) mode=test ;;
  -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# ---- packages -------------------------------------------------------------
bash scripts/setup.sh   # the native build's packages: the same headers serve the web build
WEB_PACKAGES=(emscripten dpkg-dev xz-utils nodejs)
if [ "$mode" = test ]; then WEB_PACKAGES+=(chromium npm); fi
missing=()
for p in "${WEB_PACKAGES[@]}"; do
  # Node.js and npm may come from elsewhere than Debian; what counts is that they run.
  case "$p" in
    nodejs) command -v node >/dev/null && continue ;;
    npm) command -v npm >/dev/null && continue ;;
  esac
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# `apt-get source` needs the source lists. Debian's own mirrors from the
# binary lists, as deb-src, in a file of our own.
have_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources
}
if ! have_deb_src; then
  echo "web: enabling Debian's source lists (/etc/apt/sources.list.d/racer-deb-src.sources)"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # Whole stanzas (blank-line separated) that point at Debian's archive.
    awk 'function flush() { if (buf != "" && keep) printf "%s\n", buf; buf = ""; keep = 0 }
         /^[ \t]*$/ { flush(); next }
         /^Types:/ { buf = buf "Types: deb-src\n"; next }
         /^URIs:.*debian\.org/ { keep = 1 }
         { buf = buf $0 "\n" }
         END { flush() }' "$f" >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^[[:space:]]*deb[[:space:]].*debian\.org' /etc/apt/sources.list |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' > "$tmp.list" || true
  fi
  if [ -s "$tmp" ]; then $SUDO install -m 644 "$tmp" /etc/apt/sources.list.d/racer-deb-src.sources; fi
  if [ -s "$tmp.list" ]; then $SUDO install -m 644 "$tmp.list" /etc/apt/sources.list.d/racer-deb-src.list; fi
  rm -f "$tmp" "$tmp.list"
  if ! have_deb_src; then
    echo "web: found no Debian archive in the apt sources to take source lists from" >&2
    exit 1
  fi
  apt_get update -q
fi

export NODE_PATH=/usr/share/nodejs   # Debian's emscripten finds its JavaScript modules there
EMVER=$(dpkg-query -W -f='${Version}' emscripten)
JOBS=$(nproc)
if [ "$JOBS" -gt 4 ]; then JOBS=4; fi

# ---- the cache ------------------------------------------------------------
if [ -n "${RACER_WEB_CACHE:-}" ]; then
  CACHE=$RACER_WEB_CACHE
elif mkdir -p /var/cache/racer-web 2>/dev/null && [ -w /var/cache/racer-web ]; then
  CACHE=/var/cache/racer-web
else
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/racer-web
fi
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9   # one build of the libraries at a time

# build_library NAME SOURCE-PACKAGE BINARY-PACKAGE CMAKE-FLAGS...
# Sets PREFIX to the folder the library is installed in.
build_library() {
  local name=$1 src=$2 bin=$3
  shift 3
  local version recipe prefix work
  # The version the native build uses, so that both builds run the same code.
  version=$(apt-cache policy "$bin" | awk '/Candidate:/ { print $2 }')
  if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    echo "web: no version of $bin in the package lists" >&2
    exit 1
  fi
  recipe=$(printf '%s\n' "$@" | sha256sum | cut -c1-12)
  prefix="$CACHE/$name-$version-em$EMVER-$recipe"
  PREFIX=$prefix
  if [ -f "$prefix/.done" ]; then
    echo "web: $name $version (cached in $prefix)"
    return
  fi
  echo "web: building $name $version for the web (once; cached in $prefix)"
  work="$CACHE/work/$name-$version"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  (cd "$work" && apt-get source -q "$src=$version" > apt-source.log 2>&1) || {
    cat "$work/apt-source.log" >&2
    echo "web: apt-get source $src=$version failed" >&2
    exit 1
  }
  local dir
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  emcmake cmake -S "$dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    echo "web: configuring $name failed (log: $work/configure.log)" >&2
    exit 1
  }
  cmake --build "$work/build" -j"$JOBS" > "$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    echo "web: building $name failed (log: $work/build.log)" >&2
    exit 1
  }
  cmake --install "$work/build" > "$work/install.log" 2>&1 || {
    tail -n 20 "$work/install.log" >&2
    echo "web: installing $name failed" >&2
    exit 1
  }
  touch "$prefix/.done"
  rm -rf "$work"
}

# Only what the game uses: video, events, audio, joysticks; no threads on
# the page (the main loop is the animation-frame callback).
build_library sdl2 libsdl2 libsdl2-dev \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
SDL_PREFIX=$PREFIX
# Single precision, as Debian's default Bullet library the native build links.
build_library bullet bullet libbullet-dev \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
BULLET_PREFIX=$PREFIX
# Compiled once here rather than header-only in every file of the game,
# which costs a third of the game's build.
build_library fmt fmtlib libfmt-dev \
  -DBUILD_SHARED_LIBS=OFF -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
FMT_PREFIX=$PREFIX
flock -u 9

# ---- the game -------------------------------------------------------------
BUILD=build/wasm
if [ ! -f "$BUILD/build.ninja" ] || ! grep -Fxqs "RACER_WEB_DEPS:STRING=$SDL_PREFIX;$BULLET_PREFIX;$FMT_PREFIX" "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD"
  mkdir -p build
  emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACER_DEV_BUILD=OFF \
    -DRACER_TESTS=OFF -DRACER_BENCH=OFF -DRACER_WEB_SITE_DIR="$ROOT/build/web" \
    "-DRACER_WEB_DEPS=$SDL_PREFIX;$BULLET_PREFIX;$FMT_PREFIX" "-DCMAKE_FIND_ROOT_PATH=$SDL_PREFIX;$BULLET_PREFIX;$FMT_PREFIX" \
    > build/wasm-configure.log 2>&1 || {
    tail -n 40 build/wasm-configure.log >&2
    echo "web: configuring the game failed (log: build/wasm-configure.log)" >&2
    exit 1
  }
fi
cmake --build "$BUILD" -j"$JOBS"

echo "web: built build/web/:"
(cd build/web && ls -l index.html index.js index.wasm index.data | awk '{ printf "  %-12s %9d bytes\n", $9, $5 }')

case "$mode" in
  build)
    echo "web: serve it with: bash scripts/web.sh --serve   (then open http://127.0.0.1:$port/)"
    ;;
  serve)
    exec node web/serve.mjs --root build/web --port "$port"
    ;;
  test)
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    node --test tests/web/serve-test.mjs
    exec node tests/web/browser-test.mjs
    ;;
esac
