#!/usr/bin/env bash
# Installs the Debian packages Snarlix needs to build, test and run, when any is missing.
# As root it runs apt-get itself, otherwise through sudo when there is one; failing both it prints
# the exact command and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libepoxy-dev libglm-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
  libcli11-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
  fonts-wqy-microhei
  clang libclang-rt-14-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libgles2 libegl1
  emscripten node-acorn python3-fonttools fonttools chromium
)
# The browser build's tests run on node and npm. A machine with another packaging of node
# (which brings its own npm) keeps it: Debian's npm would conflict with it.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Please run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
