#!/usr/bin/env bash
# Builds Ondrix and starts it with the simulated amplifier (Labview_DLL.so,
# built beside the program). Extra arguments go to the program. Without a
# display it records 10 s from the simulated amplifier with the headless
# recorder instead and shows the file's summary.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ondrix_install_deps
cmake -S . -B build -G Ninja >/dev/null

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cmake --build build --target ondrix ondrix_sim
  exec build/bin/ondrix "$@"
fi

echo "== no display: building the headless recorder and the file tool"
cmake --build build --target ondrix-rec ondrix_sim ondrix-bdf

folder="${XDG_DATA_HOME:-$HOME/.local/share}/ondrix"
mkdir -p "$folder"
# A new name each run: the recorder never replaces a file.
stem="$folder/ondrix-$(date +%Y%m%d-%H%M%S)"
file="$stem.bdf"
n=1
while [ -e "$file" ]; do
  n=$((n + 1))
  file="$stem-$n.bdf"
done

# Everything the run needs is given here, with an empty configuration, so the
# user's settings change nothing: four modules with the touchproofs, module A
# and the eight touchproof inputs on, the amplifier's rate, 1-s records, written
# from the start.
echo "== recording 10 s from the simulated amplifier into $file"
build/bin/ondrix-rec --out "$file" --seconds 10 --config /dev/null \
  --modules 4 --touchproofs --channels A1-A32,EXG1-EXG8 --decimate 0 \
  --record-ms 1000 --manual-write

echo "== build/bin/ondrix-bdf info $file"
build/bin/ondrix-bdf info "$file"

cat <<TEXT

Recorded $file.
There is no display here, so the Ondrix window was not started. Where there
is one (a desktop session, or ssh -X), run ./run.sh again to build and start
the window; without a screen, xvfb-run can show it in a picture:
  xvfb-run -a -s '-screen 0 1600x1000x24' build/bin/ondrix --screenshot ondrix.png
TEXT
