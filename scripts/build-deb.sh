#!/usr/bin/env bash
# Builds the Debian package of Ondrix in BUILD_DIR (default build) and prints
# its path on the last line. Usage: scripts/build-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source scripts/deps.sh
ondrix_install_deps
ondrix_install_deps "${ONDRIX_PACKAGING_PACKAGES[@]}"
desktop-file-validate resources/ondrix.desktop
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target ondrix ondrix-rec ondrix-bdf ondrix_sim
rm -f "$build"/ondrix_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=$(ls "$build"/ondrix_*.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
