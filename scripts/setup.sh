#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root or with sudo), then
# configures and builds TAVO with the data set in build/<name>.
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
# With TAVO_BUILD_TARGETS="target ..." only those targets are built (a
# target this checkout does not have is left out); otherwise everything.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # clang and its runtime libraries (libFuzzer, the sanitizers) for the
  # sanitizer build and the fuzz targets.
  clang libclang-rt-14-dev
  # The windowed program: Qt 6 Widgets, its X11 platform plugin, the
  # Japanese fonts the layouts' fonts are mapped to.
  qt6-base-dev qt6-qpa-plugins fonts-ipafont-gothic
  # Screenshots under a virtual X server (scripts/screenshots.sh).
  xvfb xdotool imagemagick)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
# ccache, when the machine has it, lets several build folders of one checkout
# (normal, sanitizer) and later builds reuse each other's objects.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" "$@" >/dev/null
if [ -n "${TAVO_BUILD_TARGETS:-}" ]; then
  targets=()
  for t in $TAVO_BUILD_TARGETS; do
    if ninja -C "$BUILD_DIR" -t query "$t" >/dev/null 2>&1; then targets+=("$t"); fi
  done
  if [ ${#targets[@]} -gt 0 ]; then cmake --build "$BUILD_DIR" --target "${targets[@]}"; fi
else
  cmake --build "$BUILD_DIR"
fi
