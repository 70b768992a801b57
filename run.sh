#!/usr/bin/env bash
# Builds Ondrix and starts it with the simulated amplifier (Labview_DLL.so,
# built beside the program). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the Ondrix window cannot open. To record without one, build the"
  echo "headless recorder and the simulated amplifier first:"
  echo "  cmake -S . -B build -G Ninja && cmake --build build --target ondrix-rec ondrix_sim"
  echo "then run build/bin/ondrix-rec (see README)."
  exit 1
fi
source scripts/deps.sh
ondrix_install_deps
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ondrix ondrix_sim
exec build/bin/ondrix "$@"
