#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get into a fresh Debian 12
# (minbase) chroot, records from the installed simulated amplifier with the
# installed ondrix-rec, verifies the file with ondrix-bdf, and starts the
# installed window under Xvfb for a picture (BUILD_DIR/deb-check.png).
# Needs root (debootstrap, chroot, mount). Too slow for the test suite.
# Usage: scripts/check-deb.sh [BUILD_DIR]
# ONDRIX_DEB12_BASE keeps the debootstrapped system between runs (default
# /tmp/ondrix-deb12-base); each run installs into a fresh copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
build=${1:-build}
base=${ONDRIX_DEB12_BASE:-/tmp/ondrix-deb12-base}
root=$(mktemp -d /tmp/ondrix-deb12.XXXXXX)
mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

source scripts/deps.sh
deb=$(scripts/build-deb.sh "$build" | tail -n 1)
echo "== package $deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb" | awk '{ print $6, $7, $8 }'

echo "== the desktop entry as installed"
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/ondrix.desktop"
rm -rf "$unpacked"

if [ ! -x "$base/bin/bash" ]; then
  ondrix_install_deps debootstrap
  echo "== debootstrap bookworm from $mirror"
  rm -rf "$base.part"
  debootstrap --variant=minbase bookworm "$base.part" "$mirror" >/dev/null
  mv "$base.part" "$base"
fi

cleanup() {
  umount "$root/dev/shm" 2>/dev/null || true
  umount "$root/dev/pts" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
echo "== fresh Debian 12 in $root"
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/shm" "$root/dev/pts"
mount -t tmpfs shm "$root/dev/shm"
mount -t devpts devpts "$root/dev/pts"
cp "$deb" "$root/tmp/"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  DEB="/tmp/$(basename "$deb")" /bin/bash -euo pipefail -c '
echo "== apt-get install $DEB"
apt-get update -qq
apt-get install -y -q "$DEB" | tail -n 3

echo "== installed layout"
for program in ondrix ondrix-rec ondrix-bdf; do
  echo "$(command -v "$program") -> $(readlink -f "$(command -v "$program")")"
done
ls -l /usr/lib/ondrix/Labview_DLL.so /usr/share/ondrix/help/index.html \
  /usr/share/applications/ondrix.desktop /usr/share/icons/hicolor/scalable/apps/ondrix.svg
grep -E "^(Exec|Icon)=" /usr/share/applications/ondrix.desktop

export HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config XDG_DATA_HOME=/tmp/home/.local/share
export XDG_RUNTIME_DIR=/tmp/home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
echo "== ondrix-rec from the installed simulator"
ondrix-rec --out "$HOME/check.bdf" --seconds 3 --config /dev/null --modules 4 --touchproofs \
  --channels A1-A32,EXG1-EXG8 --decimate 0 --record-ms 1000 --manual-write
echo "== ondrix-bdf verify"
ondrix-bdf verify "$HOME/check.bdf"

echo "== the window under Xvfb"
apt-get install -y -q --no-install-recommends xvfb xauth | tail -n 1
xvfb-run -a -s "-screen 0 1600x1000x24" ondrix --screenshot /tmp/x.png
'
cp "$root/tmp/x.png" "$build/deb-check.png"
echo "== all checks passed; the window: $build/deb-check.png"
