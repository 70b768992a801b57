#!/usr/bin/env bash
# Makes the pictures of the operator's guide (resources/help/images) with the
# program's own --screenshot option, against the simulated amplifier, under
# Xvfb, from an empty home folder as a new user has it.
#   scripts/make-guide-pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/bin
out=resources/help/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_DOCUMENTS_DIR=$work/home/Documents XDG_RUNTIME_DIR=$work/run
config=$XDG_DOCUMENTS_DIR/Ondx/Ondrix.cfg

shot() {  # NAME [options...]
  local name=$1
  shift
  echo "== $name"
  xvfb-run -a -s '-screen 0 1600x1000x24' "$bin/ondrix" --screenshot "$out/$name.png" "$@"
}

# Sets keys of the configuration's AcqAndTrig section: KEY=VALUE ...
acquisition() {
  local pair
  for pair in "$@"; do
    sed -i "s/^${pair%%=*}=.*/$pair/" "$config"
  done
}

shot start                       # the first start writes the starter configuration
shot live --go
shot recording --go --record "$work/continuous.bdf" --manual-write
shot write-disabled --go --record "$work/disabled.bdf" --manual-write --write-disable
# Gated: the simulator holds input 3 (value 4) high for the first 3 s of every
# 6 s; the gate opens when it falls, 3 s after Go, and 1-s records follow.
printf '[Simulator]\nGatePeriodMs=6000\n' >"$work/sim.ini"
acquisition AcqMode=0 Gate0Lo=4 FrameLen=1000 PostTrig=1000
ONDRIX_SIM_CONFIG=$work/sim.ini shot gated --go --record "$work/gated.bdf"
# Triggered: a record of 1 s around each rising edge of input 1, 200 ms before it.
acquisition AcqMode=1 Gate0Lo=0 TrigLoHi=1 PreTrig=200 PostTrig=800
shot triggered --go --record "$work/triggered.bdf"
# A recording open for review (the List picture, review-list.png, is taken by
# hand: a click on the List tab and on the third row).
shot review "$work/continuous.bdf"

for f in "$work"/*.bdf; do
  echo "== $(basename "$f")"
  "$bin/ondrix-bdf" info "$f" | grep -E "records\$|^ +[0-9]+  " | head -8 || true
done
