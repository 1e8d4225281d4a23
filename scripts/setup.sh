#!/usr/bin/env bash
# Installs the Debian packages Velmora needs (only those missing) and builds it.
# Usage: scripts/setup.sh [build-folder] [--tests]   (default: build)
# --tests also installs what only the tests need (ssconvert for .xls fixtures).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
with_tests=0
for argument in "$@"; do
  case "$argument" in
    --tests) with_tests=1 ;;
    *) build_dir=$argument ;;
  esac
done

packages=(g++ cmake ninja-build pkg-config ccache libicu-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev libzip-dev libexpat1-dev libxlsxwriter-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev fonts-ipafont-gothic fonts-ipafont-mincho)
((with_tests)) && packages+=(gnumeric)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build_dir" -G Ninja -DVELMORA_WERROR=ON
cmake --build "$build_dir" -j "$(nproc)"
